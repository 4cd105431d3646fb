#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace orvanta::store {

// Where the UTF-16 unit next occurs in text at or after `from`; npos where it does not. The
// title search's inner loop: 16 units a step with SSE2 on x86 processors that have it (every
// x86-64 one), a unit at a time elsewhere, with the same results.
size_t FindUnit(std::u16string_view text, size_t from, char16_t unit);

// Where `wanted` (not empty) next occurs in text at or after `from`; npos where it does not.
size_t FindText(std::u16string_view text, size_t from, std::u16string_view wanted);

// The titles of a folded column (text `all`, title r from starts[r] to starts[r + 1]) that hold
// `text` (not empty), in order. One scan through the whole column finds each occurrence; the
// starts say which title it begins in, and the scan goes on after that title. An occurrence that
// runs from one title into the next belongs to neither.
std::vector<uint32_t> TitlesHolding(std::u16string_view all, const std::vector<uint32_t>& starts, std::u16string_view text);

// Which UTF-16 units a text holds, a bit each (8 KiB): a keyword with a unit the titles never
// hold is in none of them, and a character they never hold need not be worked out for a match.
class UnitSet {
public:
    void addAll(std::u16string_view text) {
        for (char16_t unit : text) bits_[unit >> 6] |= uint64_t{1} << (unit & 63);
    }
    bool has(char16_t unit) const { return bits_[unit >> 6] >> (unit & 63) & 1; }
    bool hasAll(std::u16string_view text) const {
        for (char16_t unit : text)
            if (!has(unit)) return false;
        return true;
    }

private:
    std::vector<uint64_t> bits_ = std::vector<uint64_t>(1024);
};

}  // namespace orvanta::store
