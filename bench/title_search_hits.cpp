// Prints what the title search lists, so its hits can be judged against other pinyin matchers:
// for each keyword on standard input (UTF-8, one a line), one line "keyword<TAB>n1 n2 ...", the
// entry numbers of the titles found, in the order listed.
//   title-search-hits FILE.mdb < keywords

#include <iostream>
#include <string>

#include "store/jet/jet_text.h"
#include "store/query.h"

using namespace orvanta::store;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: title-search-hits FILE.mdb < keywords\n";
        return 2;
    }
    try {
        Connection connection;
        connection.SetConnectionString(jetConnectionString(argv[1]));
        Query query(&connection);
        std::string keyword;
        while (std::getline(std::cin, keyword)) {
            query.Close();
            query.ClearSql();
            query.AddSql(u"Select * from data where 标题 like :keyword");
            query.SetParameter(u"%" + fromUtf8(keyword) + u"%");
            query.Open();
            std::cout << keyword << '\t';
            for (int r = 0; r < query.RecordCount(); ++r) std::cout << (r ? " " : "") << toUtf8(query.FieldText(r, 0));
            std::cout << '\n';
        }
    } catch (const std::exception& e) {
        std::cerr << "title-search-hits: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
