#pragma once

#include <string>
#include <string_view>

namespace orvanta::store {

// A table name as the listing prints it, one name a line: UTF-8, with a backslash written
// twice and each control character or unpaired surrogate as \uXXXX, so no name can split a line
// or lose a character to U+FFFD.
std::string listedTableName(std::u16string_view name);

// The name that a listed form stands for: \\ and \uXXXX read back, any other backslash kept.
std::u16string tableNameFromListing(std::string_view listed);

}  // namespace orvanta::store
