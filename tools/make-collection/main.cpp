// make-collection OUTPUT [--fortunes FILE]... [--tsv FILE]...
//     Builds the entry database from poems: fortune files (each poem a title line in 《》, an
//     author line and its verses, poems separated by "%") and TSV files (title, author, verses,
//     one poem a line, fields separated by tabs). Entries are numbered from 1 in input order.
//     Without inputs it reads Debian's fortunes-zh: tang300, then song100.
// make-collection --check FILE
//     Exits non-zero, saying what is missing, unless FILE is a Jet 4 database with table `data`
//     and its columns 编号 (Long), 标题 (Text) and 内容 (Memo).

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "store/jet/database.h"
#include "store/jet/jet_text.h"
#include "store/jet/jet_writer.h"

using namespace orvanta::store;

namespace {

const char* const kDefaultSources[] = {"/usr/share/games/fortunes/tang300", "/usr/share/games/fortunes/song100"};

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read '" + path + "'");
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Drops terminal colour codes (ESC [ ... m) and surrounding blanks.
std::string plainLine(const std::string& line) {
    std::string out;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '\x1b' && i + 1 < line.size() && line[i + 1] == '[') {
            size_t end = line.find('m', i);
            if (end == std::string::npos) break;
            i = end;
            continue;
        }
        if (line[i] != '\r') out.push_back(line[i]);
    }
    size_t b = out.find_first_not_of(" \t"), e = out.find_last_not_of(" \t");
    return b == std::string::npos ? std::string() : out.substr(b, e - b + 1);
}

std::string betweenBookTitleMarks(const std::string& line) {
    const std::string open = "《", close = "》";
    size_t b = line.find(open);
    size_t e = line.rfind(close);
    if (b == std::string::npos || e == std::string::npos || e < b) return line;
    return line.substr(b + open.size(), e - b - open.size());
}

struct Poem {
    std::string title, author;
    std::vector<std::string> verses;
};

// The stored body: the author line, then each verse indented by two &nbsp;, joined by <BR>.
std::u16string bodyOf(const Poem& p) {
    std::string body = p.author;
    for (const auto& v : p.verses) body += "<BR>&nbsp;&nbsp;" + v;
    return fromUtf8(body);
}

std::vector<Poem> readFortunes(const std::string& path) {
    std::vector<Poem> poems;
    std::istringstream in(readFile(path));
    std::vector<std::string> lines;
    auto flush = [&] {
        if (lines.size() >= 2) poems.push_back({betweenBookTitleMarks(lines[0]), lines[1], {lines.begin() + 2, lines.end()}});
        else if (!lines.empty()) throw std::runtime_error("'" + path + "': a poem needs a title line and an author line");
        lines.clear();
    };
    std::string line;
    while (std::getline(in, line)) {
        std::string plain = plainLine(line);
        if (plain == "%") flush();
        else if (!plain.empty()) lines.push_back(plain);
    }
    flush();
    return poems;
}

std::vector<Poem> readTsv(const std::string& path) {
    std::vector<Poem> poems;
    std::istringstream in(readFile(path));
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        std::vector<std::string> fields;
        size_t start = 0;
        for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1) fields.push_back(line.substr(start, tab - start));
        fields.push_back(line.substr(start));
        if (fields.size() < 2) throw std::runtime_error("'" + path + "': a line needs at least a title and an author");
        poems.push_back({fields[0], fields[1], {fields.begin() + 2, fields.end()}});
    }
    return poems;
}

int check(const std::string& path) {
    Database db = Database::open(path);
    std::shared_ptr<const Table> table;
    try {
        table = db.table(u"data");
    } catch (const StoreError&) {
        std::fprintf(stderr, "make-collection: '%s' has no table 'data'\n", path.c_str());
        return 1;
    }
    const struct {
        const char16_t* name;
        ColumnType type;
        const char* typeName;
    } wanted[] = {{u"编号", ColumnType::Long, "Long"}, {u"标题", ColumnType::Text, "Text"}, {u"内容", ColumnType::Memo, "Memo"}};
    int problems = 0;
    for (const auto& w : wanted) {
        int index = table->columnIndex(w.name);
        if (index < 0 || table->columns()[static_cast<size_t>(index)].type != w.type) {
            std::fprintf(stderr, "make-collection: table 'data' in '%s' lacks the %s column '%s'\n", path.c_str(), w.typeName,
                         toUtf8(w.name).c_str());
            ++problems;
        }
    }
    return problems ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        if (argc == 3 && std::string(argv[1]) == "--check") return check(argv[2]);
        if (argc < 2 || argv[1][0] == '-') {
            std::fprintf(stderr, "usage: make-collection OUTPUT [--fortunes FILE]... [--tsv FILE]...\n"
                                 "       make-collection --check FILE\n");
            return 2;
        }
        std::vector<Poem> poems;
        bool anySource = false;
        for (int i = 2; i < argc; i += 2) {
            std::string option = argv[i];
            if (i + 1 >= argc || (option != "--fortunes" && option != "--tsv")) {
                std::fprintf(stderr, "make-collection: unknown option '%s'\n", argv[i]);
                return 2;
            }
            auto more = option == "--tsv" ? readTsv(argv[i + 1]) : readFortunes(argv[i + 1]);
            poems.insert(poems.end(), more.begin(), more.end());
            anySource = true;
        }
        if (!anySource)
            for (const char* source : kDefaultSources) {
                auto more = readFortunes(source);
                poems.insert(poems.end(), more.begin(), more.end());
            }

        std::vector<Entry> entries;
        entries.reserve(poems.size());
        for (size_t i = 0; i < poems.size(); ++i)
            entries.push_back({static_cast<int32_t>(i + 1), fromUtf8(poems[i].title), bodyOf(poems[i])});
        WriterOptions options;
        // A fixed stamp keeps the build reproducible; SOURCE_DATE_EPOCH moves it.
        double epoch = 1281830400;  // 2010-08-15
        if (const char* s = std::getenv("SOURCE_DATE_EPOCH")) epoch = std::atof(s);
        options.creationDate = epoch / 86400.0 + 25569.0;
        writeEntryDatabase(argv[1], entries, options);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make-collection: %s\n", e.what());
        return 1;
    }
}
