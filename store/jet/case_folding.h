#pragma once

#include <string>
#include <string_view>

namespace orvanta::store {

// Unicode simple case folding, one code point to one code point. It never moves a character
// between the BMP and the supplementary planes, so a folded string keeps its UTF-16 shape.
char32_t foldCase(char32_t c);
std::u16string foldCase(std::u16string_view text);
void foldCaseInto(std::u16string_view text, std::u16string& out);

}  // namespace orvanta::store
