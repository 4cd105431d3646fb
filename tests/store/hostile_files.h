#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "store/jet/jet_writer.h"

namespace orvanta::store::testing {

// Files made to cost a reader out of proportion to their content, or to look whole when they
// are not, each made by code from a writer-made collection of the shipped shape.
struct HostileCase {
    std::string name;
    std::vector<uint8_t> bytes;
    uint64_t apparentSize = 0;  // when set, the file is stretched to this size as a sparse file
    std::string error;          // what the StoreError must say; empty: every row must read
};

inline void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

// 409 entries shaped as the shipped collection: short titles, bodies of a few hundred
// characters in the <BR>&nbsp;&nbsp; form, each in a long-value row.
std::vector<Entry> collectionLikeEntries();

std::vector<HostileCase> hostileCases();

// Stretches the file at path to `size` bytes as a sparse file: no disk space is taken for the
// stretch, on Windows as elsewhere.
void stretchSparse(const std::string& path, uint64_t size);

// Writes the case to path, sparse to its apparent size where it has one.
void writeHostileFile(const HostileCase& c, const std::string& path);

}  // namespace orvanta::store::testing
