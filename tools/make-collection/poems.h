#pragma once

// Poems as the collection holds them, read from fortune files and TSV files.

#include <string>
#include <vector>

#include "store/jet/jet_writer.h"

namespace orvanta::collection {

struct Poem {
    std::string title, author;
    std::vector<std::string> verses;
};

// Debian's fortunes-zh files that make the shipped collection, in order.
extern const char* const kDefaultSources[2];

// A fortune file: each poem a title line in 《》, an author line and its verses, poems
// separated by "%"; terminal colour codes are dropped, and the katakana middle dot in titles
// becomes the Chinese one (U+00B7). Throws std::runtime_error.
std::vector<Poem> readFortunes(const std::string& path);
// A TSV file: title, author and verses, one poem a line, fields separated by tabs.
std::vector<Poem> readTsv(const std::string& path);

// The stored body: the author line, then each verse indented by two &nbsp;, joined by <BR>.
std::u16string bodyOf(const Poem& poem);
// Entries numbered from 1 in order.
std::vector<store::Entry> entriesOf(const std::vector<Poem>& poems);

}  // namespace orvanta::collection
