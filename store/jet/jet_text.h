#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/jet/byte_view.h"

namespace orvanta::store {

// Jet 4 stores text as UTF-16LE, either raw or "compressed": a leading FF FE, then runs of one
// byte per character (U+0001..U+00FF) and runs of raw UTF-16LE, a 00 byte switching between them.
std::u16string decodeJetText(ByteView bytes);
void decodeJetTextInto(ByteView bytes, std::u16string& out);

// Raw UTF-16LE, or the compressed form where every character is in U+0001..U+00FF and that
// makes it shorter. Text starting with U+FEFF would read as the compression header, so it goes
// behind a header and a switch to raw mode; in that mode a code unit whose low byte is zero
// would read as a switch, so such text has no encoding at all: nullopt.
std::optional<std::vector<uint8_t>> encodeJetText(std::u16string_view text, bool allowCompression);
// The same into a buffer that is reused across calls; false where encodeJetText gives nullopt.
bool encodeJetTextInto(std::u16string_view text, bool allowCompression, std::vector<uint8_t>& out);

std::string toUtf8(std::u16string_view text);
// Invalid UTF-8 becomes U+FFFD, one per bad byte.
std::u16string fromUtf8(std::string_view text);

}  // namespace orvanta::store
