/*
 * Checks the conversions between stored bytes and text: decoding and encoding of Jet text, UTF-8
 * to and from UTF-16, and the text shown for a date value. Decoder cases give exact bytes, while
 * encoder cases are mostly decoded again, so the round trip relies on the decoder tests for its
 * meaning.
 */
#include <gtest/gtest.h>

#include <limits>

#include "store/jet/jet_text.h"
#include "store/jet/value.h"

using namespace orvanta::store;

namespace {

struct DecodeCase {
    const char* name;
    std::vector<uint8_t> bytes;
    std::u16string expected;
};

void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

class DecodeJetText : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeJetText, GivesTheStoredCharacters) {
    const auto& c = GetParam();
    EXPECT_EQ(decodeJetText(ByteView(c.bytes.data(), c.bytes.size())), c.expected);
}

// Raw text is little-endian UTF-16: 22 6F is U+6F22. Longer text that starts with FF FE holds one
// byte per character until a 00. In DanglingHalfUnitDropped the 00 switches to raw units, 2D 4E
// gives U+4E2D, and the lone 41 is dropped.
INSTANTIATE_TEST_SUITE_P(
    Cases, DecodeJetText,
    ::testing::Values(
        DecodeCase{"Empty", {}, u""},
        DecodeCase{"RawAscii", {'a', 0, 'b', 0}, u"ab"},
        DecodeCase{"RawCjk", {0x22, 0x6F, 0x57, 0x5B}, u"漢字"},
        DecodeCase{"Compressed", {0xFF, 0xFE, 'a', 'b', 'c'}, u"abc"},
        DecodeCase{"CompressedLatin1", {0xFF, 0xFE, 0xE9, 0xFF}, u"\u00e9\u00ff"},
        // 00 switches to raw UTF-16 and back.
        DecodeCase{"MixedSegments", {0xFF, 0xFE, 'a', 0x00, 0x2D, 0x4E, 0x87, 0x65, 0x00, 'z'}, u"a中文z"},
        DecodeCase{"EndsInRawMode", {0xFF, 0xFE, 'x', 0x00, 0x2D, 0x4E}, u"x中"},
        DecodeCase{"DanglingHalfUnitDropped", {0xFF, 0xFE, 0x00, 0x2D, 0x4E, 0x41}, u"中"},
        // Two bytes FF FE are too short to be a header: they are U+FEFF itself.
        DecodeCase{"ShortFeffIsRaw", {0xFF, 0xFE}, u"\ufeff"},
        DecodeCase{"SurrogatePairRaw", {0x40, 0xD8, 0x0B, 0xDC}, u"\U0002000B"},
        DecodeCase{"OddTrailingByteDropped", {'a', 0, 'b'}, u"a"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EncodeJetText, RoundTripsThroughTheDecoder) {
    const std::u16string cases[] = {u"",         u"ab",          u"abc",        u"中文标题",   u"\U0002000B𠀋",
                                    u"caf\u00e9 latin", u"\ufeffabc", u"\ufeff中文", u"\ufeff",     u"mixed 中 text"};
    for (const auto& text : cases) {
        for (bool compress : {false, true}) {
            auto bytes = encodeJetText(text, compress);
            // The encoder returns an empty optional for text it cannot represent, so this has to
            // hold before the result is dereferenced.
            ASSERT_TRUE(bytes.has_value());
            EXPECT_EQ(decodeJetText(ByteView(bytes->data(), bytes->size())), text) << toUtf8(text);
        }
    }
}

TEST(EncodeJetText, CompressesOnlyLatin1TextLongerThanTwo) {
    // The compressed form costs a two-byte header plus one byte per character: 2 + 3 = 5 against 6
    // raw. For "ab" both forms would take 4 bytes, so nothing is gained, and one character beyond
    // Latin-1 leaves "ab中" at 3 × 2 = 6.
    EXPECT_EQ(encodeJetText(u"abc", true)->size(), 5u);
    EXPECT_EQ(encodeJetText(u"ab", true)->size(), 4u);
    EXPECT_EQ(encodeJetText(u"abc", false)->size(), 6u);
    EXPECT_EQ(encodeJetText(u"ab中", true)->size(), 6u);
}

TEST(EncodeJetText, RefusesFeffFollowedByAZeroLowByte) {
    // U+4E00 is 00 4E: behind the header it would read as a mode switch.
    EXPECT_FALSE(encodeJetText(u"\ufeff一", true).has_value());
}

TEST(Utf8, ConvertsBothWaysAndReplacesBadBytes) {
    EXPECT_EQ(fromUtf8("中文 \xF0\xA0\x80\x8B"), u"中文 \U0002000B");
    EXPECT_EQ(toUtf8(u"中文 \U0002000B"), "中文 \xF0\xA0\x80\x8B");
    // The literal is split because a hex escape takes in as many hex digits as follow, and b is
    // one.
    EXPECT_EQ(fromUtf8("a\xFF" "b"), u"a\ufffdb");
    // Each bad byte yields its own U+FFFD, so two bytes of an unfinished sequence give two.
    EXPECT_EQ(fromUtf8("\xE4\xB8"), u"\ufffd\ufffd");   // cut short
    EXPECT_EQ(fromUtf8("\xC0\xAF"), u"\ufffd\ufffd");   // overlong
    // A surrogate without its partner has no UTF-8 form and comes out as EF BF BD, which is
    // U+FFFD.
    EXPECT_EQ(toUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
}

// The text a field shows in the list and the reader: dates as the engine stores them, and a
// stored double that is no date (out of range, infinite, not a number) as nothing at all.
struct DisplayCase {
    const char* name;
    Value value;
    std::u16string expected;
};

void PrintTo(const DisplayCase& c, std::ostream* os) { *os << c.name; }

class DisplayText : public ::testing::TestWithParam<DisplayCase> {};

TEST_P(DisplayText, ShowsTheStoredValue) { EXPECT_EQ(displayText(GetParam().value), GetParam().expected); }

// The value counts days from 1899-12-30, with the time of day as the fraction.
Value date(double days) {
    Value v;
    v.kind = Value::Kind::DateTime;
    v.real = days;
    return v;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DisplayText,
    ::testing::Values(DisplayCase{"Epoch1970Noon", date(25569.5), u"1970-01-01 12:00:00"},
                      DisplayCase{"EngineZero", date(0), u"1899-12-30 00:00:00"},
                      DisplayCase{"BeforeZeroCountsTimeForwards", date(-1.25), u"1899-12-29 06:00:00"},
                      DisplayCase{"LastDayInRange", date(25569 + 1e8), u"275760-09-13 00:00:00"},
                      DisplayCase{"FirstDayInRange", date(25569 - 1e8), u"-271821-04-20 00:00:00"},
                      DisplayCase{"BeyondTheRange", date(25569 + 1e8 + 1), u""},
                      DisplayCase{"Huge", date(1e300), u""},
                      DisplayCase{"HugeNegative", date(-1e300), u""},
                      DisplayCase{"PastLongLong", date(9.3e18), u""},
                      DisplayCase{"Infinite", date(std::numeric_limits<double>::infinity()), u""},
                      DisplayCase{"NegativeInfinite", date(-std::numeric_limits<double>::infinity()), u""},
                      DisplayCase{"NotANumber", date(std::numeric_limits<double>::quiet_NaN()), u""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
