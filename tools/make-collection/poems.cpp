/*
 * Turns poem files into the numbered entries that the database writer stores. Each reader loads a
 * whole file and splits it into Poem records that stay in bytes; entriesOf then converts titles
 * and bodies to UTF-16 and numbers them. Fortune lines are stripped of colour codes and blanks
 * first, while TSV fields are kept as written. A poem without both title and author throws, so no
 * partial list is returned.
 */
#include "tools/make-collection/poems.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "store/jet/jet_text.h"

namespace orvanta::collection {

using store::fromUtf8;

const char* const kDefaultSources[2] = {"/usr/share/games/fortunes/tang300", "/usr/share/games/fortunes/song100"};

namespace {

std::string readFile(const std::string& path) {
    // Binary mode leaves any \r in place on every platform; both line readers deal with it
    // themselves.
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
            // Leaves i on the 'm', which the loop's ++i then steps over; a sequence with no 'm'
            // drops the rest of the line.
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
    // First opening and last closing mark, so inner marks survive: 《a《b》c》 gives a《b》c. Without a
    // proper pair the line is returned whole.
    size_t b = line.find(open);
    size_t e = line.rfind(close);
    if (b == std::string::npos || e == std::string::npos || e < b) return line;
    return line.substr(b + open.size(), e - b - open.size());
}

// fortunes-zh separates the parts of a title (感遇・其一) with the katakana middle dot; Chinese
// typesetting, and the input methods readers type with, use the middle dot U+00B7 (间隔号).
std::string withChineseMiddleDots(std::string text) {
    const std::string katakana = "\u30FB", middle = "\u00B7";
    for (size_t at = text.find(katakana); at != std::string::npos; at = text.find(katakana, at + middle.size()))
        text.replace(at, katakana.size(), middle);
    return text;
}

}  // namespace

std::u16string bodyOf(const Poem& p) {
    std::string body = p.author;
    for (const auto& v : p.verses) body += "<BR>&nbsp;&nbsp;" + v;
    return fromUtf8(body);
}

std::vector<Poem> readFortunes(const std::string& path) {
    std::vector<Poem> poems;
    std::istringstream in(readFile(path));
    std::vector<std::string> lines;
    // Ends the current poem. No collected lines means no poem, so a leading, doubled or final "%"
    // is harmless.
    auto flush = [&] {
        if (lines.size() >= 2)
            poems.push_back({withChineseMiddleDots(betweenBookTitleMarks(lines[0])), lines[1], {lines.begin() + 2, lines.end()}});
        else if (!lines.empty()) throw std::runtime_error("'" + path + "': a poem needs a title line and an author line");
        lines.clear();
    };
    std::string line;
    while (std::getline(in, line)) {
        std::string plain = plainLine(line);
        if (plain == "%") flush();
        else if (!plain.empty()) lines.push_back(plain);
    }
    // The last poem needs no "%" after it.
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
        // Empty fields are kept: "a, tab, b, tab" gives a, b and one empty verse, since the text
        // after the last tab is pushed below.
        for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1) fields.push_back(line.substr(start, tab - start));
        fields.push_back(line.substr(start));
        if (fields.size() < 2) throw std::runtime_error("'" + path + "': a line needs at least a title and an author");
        poems.push_back({fields[0], fields[1], {fields.begin() + 2, fields.end()}});
    }
    return poems;
}

std::vector<store::Entry> entriesOf(const std::vector<Poem>& poems) {
    std::vector<store::Entry> entries;
    entries.reserve(poems.size());
    for (size_t i = 0; i < poems.size(); ++i)
        entries.push_back({static_cast<int32_t>(i + 1), fromUtf8(poems[i].title), bodyOf(poems[i])});
    return entries;
}

}  // namespace orvanta::collection
