/*
 * Checks a wildcard matcher for UTF-16 text and the case folding of characters and strings. A
 * table gives pattern, text and expected verdict; one parameterized test builds a fresh
 * LikePattern from each row, so the rows share no state and their order does not matter. A
 * separate test bounds the time of a match that must fail, and the last one calls foldCase
 * directly, without a pattern.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "store/jet/case_folding.h"
#include "store/search/like.h"

using namespace orvanta::store;

namespace {

struct LikeCase {
    // Becomes the suffix of the generated test's name, so it must be unique in the table and hold
    // only ASCII letters, digits or underscores.
    const char* name;
    std::u16string pattern;
    std::u16string text;
    bool matches;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in LikeCase's namespace;
// without it a failure would show the struct as raw bytes.
void PrintTo(const LikeCase& c, std::ostream* os) { *os << c.name; }

class Like : public ::testing::TestWithParam<LikeCase> {};

TEST_P(Like, MatchesAsTheEngineWould) {
    const auto& c = GetParam();
    // The pattern has to cover the whole text: 夜 alone fails on 静夜思, while %夜% matches.
    EXPECT_EQ(LikePattern(c.pattern).matches(c.text), c.matches);
}

// Some rows pin choices that are easy to break. "_" takes a character, not a UTF-16 unit, so a_b
// matches four units when the middle is a surrogate pair. For %a%b on abxb, stopping at the first
// b would leave xb over; only the last b ends the text. A full-width ％ finds a plain "%" yet is no
// wildcard, so wildcards must be told apart before widths are folded.
INSTANTIATE_TEST_SUITE_P(
    Cases, Like,
    ::testing::Values(
        LikeCase{"PercentMatchesAll", u"%", u"静夜思", true},
        LikeCase{"PercentMatchesEmpty", u"%", u"", true},
        LikeCase{"DoublePercentMatchesAll", u"%%%", u"x", true},
        LikeCase{"ContainsKeyword", u"%夜%", u"静夜思", true},
        LikeCase{"ContainsAtStart", u"%静%", u"静夜思", true},
        LikeCase{"DoesNotContain", u"%月%", u"静夜思", false},
        LikeCase{"WholeTitleEquals", u"静夜思", u"静夜思", true},
        LikeCase{"NoWildcardNeedsWholeText", u"夜", u"静夜思", false},
        LikeCase{"UnderscoreIsOneCjkCharacter", u"静_思", u"静夜思", true},
        LikeCase{"UnderscoreIsNotTwo", u"静_思", u"静夜夜思", false},
        LikeCase{"UnderscoreIsNotZero", u"静_思", u"静思", false},
        LikeCase{"TwoUnderscoresNeedTwoCharacters", u"%送__%", u"送别", false},
        LikeCase{"TwoUnderscoresTakeTwoCharacters", u"%送__%", u"送友人", true},
        LikeCase{"UnderscoreIsOneSurrogatePair", u"a_b", u"a\U0002000Bb", true},
        LikeCase{"PercentInKeywordIsWildcard", u"%a%b%", u"xaxxbx", true},
        LikeCase{"QuoteIsLiteral", u"%'%", u"it's", true},
        LikeCase{"QuoteMissing", u"%'%", u"its", false},
        LikeCase{"BracketsAreLiteral", u"%[a]%", u"x[a]y", true},
        LikeCase{"BracketsDoNotMakeASet", u"%[a]%", u"xay", false},
        LikeCase{"UnclosedBracketIsLiteral", u"%[%", u"a[b", true},
        LikeCase{"HashIsLiteral", u"%#%", u"#1", true},
        LikeCase{"HashIsNotADigit", u"%#%", u"1", false},
        LikeCase{"StarAndQuestionAreLiteral", u"%*?%", u"a*?b", true},
        LikeCase{"StarIsNotAWildcard", u"a*", u"abc", false},
        LikeCase{"BackslashIsLiteral", u"%\\%", u"a\\b", true},
        LikeCase{"CaseIgnoredAscii", u"%ABC%", u"xabcx", true},
        LikeCase{"CaseIgnoredGreek", u"%ΣΟΦΙΑ%", u"σοφια", true},
        LikeCase{"CaseIgnoredFullWidth", u"%ＡＢ%", u"ｘａｂ", true},
        LikeCase{"BlanksAreNotTrimmed", u"% %", u"ab", false},
        LikeCase{"BlanksMatchBlanks", u"%  %", u"a  b", true},
        LikeCase{"TrailingPercentAfterLiteral", u"ab%", u"abc", true},
        LikeCase{"LeadingPercentBeforeLiteral", u"%bc", u"abc", true},
        LikeCase{"LeadingPercentWrongEnd", u"%bc", u"abcd", false},
        LikeCase{"LiteralStartPercentEnd", u"a%b%", u"axbx", true},
        LikeCase{"LiteralStartMustBeFirst", u"a%b%", u"xaxbx", false},
        LikeCase{"PercentStartLiteralEnd", u"%a%b", u"xaxb", true},
        LikeCase{"PercentStartLiteralMustBeLast", u"%a%b", u"xaxbx", false},
        LikeCase{"LastLiteralTakesTheLastOccurrence", u"%a%b", u"abxb", true},
        LikeCase{"BacktracksAcrossRepeats", u"%aab%", u"aaab", true},
        LikeCase{"FullWidthPercentIsNoWildcard", u"a％", u"abc", false},
        LikeCase{"FullWidthPercentFindsAPercent", u"%％%", u"100% sure", true},
        LikeCase{"FullWidthUnderscoreIsNoWildcard", u"a＿c", u"abc", false},
        LikeCase{"FullWidthUnderscoreFindsAnUnderscore", u"%＿%", u"a_b", true},
        LikeCase{"EmptyPatternMatchesOnlyEmpty", u"", u"", true},
        LikeCase{"EmptyPatternRejectsText", u"", u"a", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Like, PathologicalPatternStaysFast) {
    // Backtracking only to the last "%" keeps this near-linear; an exponential matcher would
    // not finish.
    std::u16string text(20000, u'a');
    // The text holds no b, so each way of spreading the earlier literals over the 20,000 letters
    // ends in failure.
    LikePattern pattern(u"%a%a%a%a%a%a%a%a%a%a%b");
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(pattern.matches(text));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST(CaseFolding, FoldsSimpleMappingsOnly) {
    EXPECT_EQ(foldCase(U'A'), U'a');
    EXPECT_EQ(foldCase(U'Ä'), U'ä');
    EXPECT_EQ(foldCase(U'中'), U'中');
    EXPECT_EQ(foldCase(U'\U00010400'), U'\U00010428');  // Deseret, outside the BMP
    EXPECT_EQ(foldCase(U'ß'), U'ß');                      // full folding to "ss" is not simple
    // The string form must fold a surrogate pair as one character: D801 DC00 becomes D801 DC28,
    // which folding unit by unit would miss.
    EXPECT_EQ(foldCase(u"ÀB\U00010400"), u"àb\U00010428");
}

}  // namespace
