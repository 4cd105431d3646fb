#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orvanta::collection {

// The largest collection a program can carry: the linkers address the embedded bytes with
// 32-bit offsets (a 2 GiB one ends in "relocation truncated to fit"), and every start writes
// the whole file out again as the working copy.
constexpr uint64_t kMaxCollectionBytes = uint64_t(1) << 30;

// A collection may hold this many pages beyond what its table really uses (Access's own system
// tables, space freed by deletions) before it counts as stretched: multiple times its content,
// plus room for an Access-made file's fixed overhead.
constexpr uint64_t kSpareFactor = 4;
constexpr uint64_t kSparePages = 256;

// What stands in the way of embedding the database at path, one line a problem, in the words
// the build prints; empty when the program can read it whole: the file exists and is not too
// large, has table `data` with 编号 (Long), 标题 (Text) and 内容 (Memo), every row reads through
// the statements the window runs, and the file is not far larger than what those reads reach.
std::vector<std::string> CollectionProblems(const std::string& path);

}  // namespace orvanta::collection
