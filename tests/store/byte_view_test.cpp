#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <limits>

#include "store/jet/byte_view.h"
#include "store/jet/store_error.h"

using namespace orvanta::store;

namespace {

constexpr size_t kMax = std::numeric_limits<size_t>::max();

// Every read of a page goes through these checks: a read that ends exactly at the end passes, one
// byte further raises, and an offset or length so large that offset + length wraps around raises
// as well instead of passing the check.
struct EdgeRead {
    const char* name;
    std::function<void(const ByteView&)> read;
    bool inside;
};

void PrintTo(const EdgeRead& c, std::ostream* os) { *os << c.name; }

class ByteViewEdges : public ::testing::TestWithParam<EdgeRead> {};

TEST_P(ByteViewEdges, ReadsEndingPastTheEndRaise) {
    std::array<uint8_t, 16> bytes{};
    const ByteView view(bytes.data(), bytes.size(), 7);
    const auto& c = GetParam();
    if (c.inside) {
        EXPECT_NO_THROW(c.read(view));
        return;
    }
    try {
        c.read(view);
        FAIL() << "read without an error";
    } catch (const StoreError& e) {
        EXPECT_THAT(e.what(), ::testing::StartsWith("page 7: read of ")) << e.what();
        EXPECT_THAT(e.what(), ::testing::HasSubstr(" runs past the end (")) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ByteViewEdges,
    ::testing::Values(
        EdgeRead{"u8 last byte", [](const ByteView& v) { v.u8(15); }, true},
        EdgeRead{"u8 at the size", [](const ByteView& v) { v.u8(16); }, false},
        EdgeRead{"u8 far past", [](const ByteView& v) { v.u8(kMax); }, false},
        EdgeRead{"u16 ending at the end", [](const ByteView& v) { v.u16(14); }, true},
        EdgeRead{"u16 one past", [](const ByteView& v) { v.u16(15); }, false},
        EdgeRead{"u32 ending at the end", [](const ByteView& v) { v.u32(12); }, true},
        EdgeRead{"u32 one past", [](const ByteView& v) { v.u32(13); }, false},
        EdgeRead{"u32 offset wraps", [](const ByteView& v) { v.u32(kMax - 1); }, false},
        EdgeRead{"u64 ending at the end", [](const ByteView& v) { v.u64(8); }, true},
        EdgeRead{"u64 one past", [](const ByteView& v) { v.u64(9); }, false},
        EdgeRead{"empty slice at the end", [](const ByteView& v) { EXPECT_TRUE(v.slice(16, 0).empty()); }, true},
        EdgeRead{"slice one past", [](const ByteView& v) { v.slice(16, 1); }, false},
        EdgeRead{"slice length wraps", [](const ByteView& v) { v.slice(1, kMax); }, false},
        EdgeRead{"slice offset wraps", [](const ByteView& v) { v.slice(kMax, 2); }, false},
        EdgeRead{"read in a slice past its end", [](const ByteView& v) { v.slice(4, 4).u8(4); }, false},
        EdgeRead{"from the end", [](const ByteView& v) { EXPECT_EQ(v.from(16).size(), 0u); }, true},
        EdgeRead{"from past the end", [](const ByteView& v) { v.from(17); }, false}),
    [](const auto& info) {
        std::string name = info.param.name;
        for (char& ch : name)
            if (ch == ' ') ch = '_';
        return name;
    });

}  // namespace
