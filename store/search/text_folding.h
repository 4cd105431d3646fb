#pragma once

#include <string>
#include <string_view>

namespace orvanta::store {

// How the title search compares text: letter case folded (Unicode simple folding), full-width
// ASCII forms and the ideographic space folded to their ASCII counterparts, the middle dots
// that stand for the separator of names (・ ･ ‧) folded to "·" (U+00B7), and traditional
// Chinese characters folded to simplified ones (OpenCC's character table, less the characters of
// the simplified set GB 2312, which simplified text uses in their own right). Every character
// folds to exactly one character, so "_" still stands for one. Applied to the titles and to the
// pattern alike; what is shown is never folded.
char32_t foldForMatching(char32_t c);
void foldForMatchingInto(std::u16string_view text, std::u16string& out);
std::u16string foldForMatching(std::u16string_view text);

}  // namespace orvanta::store
