// The title search's vector scan gives what a plain scan gives, at every place in and around a
// block of 16 units, and in columns shorter than one block.
#include <gtest/gtest.h>

#include <string>

#include "store/search/unit_scan.h"

using namespace orvanta::store;

namespace {

size_t plainFind(std::u16string_view text, size_t from, char16_t unit) {
    for (size_t at = from; at < text.size(); ++at)
        if (text[at] == unit) return at;
    return std::u16string_view::npos;
}

}  // namespace

// Every column length up to three blocks, the unit at every place (or nowhere), every start.
TEST(UnitScan, FindsTheUnitWhereAPlainScanDoes) {
    for (size_t size = 0; size <= 48; ++size) {
        for (size_t place = 0; place <= size; ++place) {  // place == size: not in the text
            std::u16string text(size, u'甲');
            if (place < size) text[place] = u'月';
            if (place + 17 < size) text[place + 17] = u'月';  // a second one, a block on
            for (size_t from = 0; from <= size; ++from)
                ASSERT_EQ(FindUnit(text, from, u'月'), plainFind(text, from, u'月'))
                    << "size " << size << ", at " << place << ", from " << from;
        }
    }
}

// Units that differ from the one sought only in their high or low byte are not taken for it.
TEST(UnitScan, ComparesWholeUnits) {
    const std::u16string text = u"\u6700\u0008\u0800\u0708\u0807xxxxxxxxxxxx\u0708";
    EXPECT_EQ(FindUnit(text, 0, u'\u0708'), 3u);
    EXPECT_EQ(FindUnit(text, 4, u'\u0708'), 17u);
    EXPECT_EQ(FindUnit(text, 0, u'\u0000'), std::u16string_view::npos);
}

// A text found across a block's edge, in the last units of the column, as a surrogate pair
// split by the edge, and not found where it would run past the end.
TEST(UnitScan, FindsTextAcrossBlockEdgesAndAtTheEnd) {
    std::u16string column(15, u'x');
    column += u"𠀋";  // high surrogate at 15, low at 16
    column += std::u16string(20, u'y') + u"黄鹤楼";
    EXPECT_EQ(FindText(column, 0, u"𠀋"), 15u);
    EXPECT_EQ(FindText(column, 0, u"黄鹤楼"), column.size() - 3);
    EXPECT_EQ(FindText(column, 0, u"鹤楼"), column.size() - 2);
    EXPECT_EQ(FindText(column, 0, u"楼"), column.size() - 1);
    EXPECT_EQ(FindText(column, 0, u"楼楼"), std::u16string_view::npos);
    EXPECT_EQ(FindText(column, column.size() - 2, u"黄鹤"), std::u16string_view::npos);
    for (size_t tail = 1; tail <= 15; ++tail) {
        std::u16string text(32 + 16 - tail, u'z');
        text += u"月" + std::u16string(tail - 1, u'z');
        EXPECT_EQ(FindText(text, 0, u"月"), 32 + 16 - tail) << "in the last " << tail << " units";
    }
}
