/*
 * Turns lines of tab-separated fields into entries numbered from 1 in file order.
 */
#pragma once

// Entries of a benchmark collection read back from its TSV source, in the shipped form.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "store/jet/jet_text.h"
#include "store/jet/jet_writer.h"

inline std::vector<orvanta::store::Entry> readTsvEntries(const std::string& path) {
    std::vector<orvanta::store::Entry> entries;
    std::ifstream in(path);
    std::string line;
    int32_t number = 0;
    while (std::getline(in, line)) {
        std::vector<std::string> fields;
        std::stringstream s(line);
        for (std::string f; std::getline(s, f, '\t');) fields.push_back(f);
        // A title with nothing after its tab also counts as one field, since getline yields no
        // empty last piece; skipped lines use up no number.
        if (fields.size() < 2) continue;
        std::string body = fields[1];
        // Fields t, a, b give title t and body a, break, indent, b.
        for (size_t i = 2; i < fields.size(); ++i) body += "<BR>&nbsp;&nbsp;" + fields[i];
        entries.push_back({++number, orvanta::store::fromUtf8(fields[0]), orvanta::store::fromUtf8(body)});
    }
    return entries;
}
