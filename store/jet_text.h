#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "byte_view.h"

namespace orvanta::store {

// Jet 4 stores text as UTF-16LE, either raw or "compressed": a leading FF FE, then runs of one
// byte per character (U+0001..U+00FF) and runs of raw UTF-16LE, a 00 byte switching between them.
std::u16string decodeJetText(ByteView bytes);

// Raw UTF-16LE, or the compressed form where every character is in U+0001..U+00FF and that
// makes it shorter. A raw value never starts with U+FEFF's bytes, which would read as the header.
std::vector<uint8_t> encodeJetText(std::u16string_view text, bool allowCompression);

std::string toUtf8(std::u16string_view text);
// Invalid UTF-8 becomes U+FFFD, one per bad byte.
std::u16string fromUtf8(std::string_view text);

}  // namespace orvanta::store
