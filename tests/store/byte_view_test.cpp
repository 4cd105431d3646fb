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
// as well instead of passing the check. The bytes differ by offset (byte i is 0x10 + i), so a
// read inside gives what lies at its offset, little-endian.
struct EdgeRead {
    const char* name;
    std::function<uint64_t(const ByteView&)> read;
    bool inside;
    uint64_t value = 0;  // what a read inside gives
};

void PrintTo(const EdgeRead& c, std::ostream* os) { *os << c.name; }

class ByteViewEdges : public ::testing::TestWithParam<EdgeRead> {};

TEST_P(ByteViewEdges, ReadsEndingPastTheEndRaise) {
    std::array<uint8_t, 16> bytes{};
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(0x10 + i);
    const ByteView view(bytes.data(), bytes.size(), 7);
    const auto& c = GetParam();
    if (c.inside) {
        EXPECT_EQ(c.read(view), c.value);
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
        EdgeRead{"u8 last byte", [](const ByteView& v) { return uint64_t{v.u8(15)}; }, true, 0x1F},
        EdgeRead{"u8 at the size", [](const ByteView& v) { return uint64_t{v.u8(16)}; }, false},
        EdgeRead{"u8 far past", [](const ByteView& v) { return uint64_t{v.u8(kMax)}; }, false},
        EdgeRead{"u16 ending at the end", [](const ByteView& v) { return uint64_t{v.u16(14)}; }, true, 0x1F1E},
        EdgeRead{"u16 one past", [](const ByteView& v) { return uint64_t{v.u16(15)}; }, false},
        EdgeRead{"u32 ending at the end", [](const ByteView& v) { return uint64_t{v.u32(12)}; }, true, 0x1F1E1D1C},
        EdgeRead{"u32 one past", [](const ByteView& v) { return uint64_t{v.u32(13)}; }, false},
        EdgeRead{"u32 offset wraps", [](const ByteView& v) { return uint64_t{v.u32(kMax - 1)}; }, false},
        EdgeRead{"u64 ending at the end", [](const ByteView& v) { return v.u64(8); }, true, 0x1F1E1D1C1B1A1918},
        EdgeRead{"u64 one past", [](const ByteView& v) { return v.u64(9); }, false},
        EdgeRead{"empty slice at the end", [](const ByteView& v) { return uint64_t{v.slice(16, 0).size()}; }, true, 0},
        EdgeRead{"slice one past", [](const ByteView& v) { return uint64_t{v.slice(16, 1).size()}; }, false},
        EdgeRead{"slice length wraps", [](const ByteView& v) { return uint64_t{v.slice(1, kMax).size()}; }, false},
        EdgeRead{"slice offset wraps", [](const ByteView& v) { return uint64_t{v.slice(kMax, 2).size()}; }, false},
        EdgeRead{"read in a slice", [](const ByteView& v) { return uint64_t{v.slice(4, 4).u16(2)}; }, true, 0x1716},
        EdgeRead{"read in a slice past its end", [](const ByteView& v) { return uint64_t{v.slice(4, 4).u8(4)}; }, false},
        EdgeRead{"from the end", [](const ByteView& v) { return uint64_t{v.from(16).size()}; }, true, 0},
        EdgeRead{"from inside", [](const ByteView& v) { return uint64_t{v.from(13).u16(1)}; }, true, 0x1F1E},
        EdgeRead{"from past the end", [](const ByteView& v) { return uint64_t{v.from(17).size()}; }, false}),
    [](const auto& info) {
        std::string name = info.param.name;
        for (char& ch : name)
            if (ch == ' ') ch = '_';
        return name;
    });

}  // namespace
