#pragma once

// The Jet 4 page layout, described once: named offsets and sizes for every structure the reader
// and the writer touch. Offsets count from the start of the structure named by the namespace.

#include <cstddef>
#include <cstdint>

namespace orvanta::store {

inline constexpr uint32_t kPageSize = 4096;

// Page types, the first byte of every page.
enum PageType : uint8_t {
    kHeaderPage = 0x00,
    kDataPage = 0x01,
    kTableDefinitionPage = 0x02,
    kIndexNodePage = 0x03,
    kIndexLeafPage = 0x04,
    kUsageBitmapPage = 0x05,
};

// Owner field of long-value pages: the ASCII bytes "LVAL".
inline constexpr uint32_t kLongValueOwner = 0x4C41564C;

// A row pointer packs the page into the upper three bytes and the slot into the low byte.
inline constexpr uint32_t rowPointer(uint32_t page, uint32_t slot) { return (page << 8) | slot; }
inline constexpr uint32_t rowPointerPage(uint32_t pointer) { return pointer >> 8; }
inline constexpr uint32_t rowPointerSlot(uint32_t pointer) { return pointer & 0xFF; }

// Every page.
namespace page {
inline constexpr size_t kType = 0;
inline constexpr size_t kFreeSpace = 2;  // data and index pages: bytes still free
inline constexpr size_t kOwner = 4;      // data and index pages: the owning table definition
}  // namespace page

// Page 0. Part of it lies under an RC4 mask with a fixed key (see headerKeystream).
namespace header {
inline constexpr size_t kSignature = 4;  // "Standard Jet DB" or "Standard ACE DB", zero-terminated
inline constexpr size_t kSignatureLength = 16;
inline constexpr size_t kVersion = 0x14;
inline constexpr uint8_t kJet4Version = 1;
inline constexpr size_t kMaskStart = 0x18;
inline constexpr size_t kMaskLength = 128;
inline constexpr size_t kCodePage = 0x3C;
inline constexpr size_t kDatabaseKey = 0x3E;
inline constexpr size_t kPasswordMask = 0x42;  // ten 32-bit words
inline constexpr size_t kSortOrder = 0x6E;
inline constexpr size_t kCreationDate = 0x72;  // an 8-byte OLE date
inline constexpr size_t kEngineMark = 0x98;    // 0x0654 in files Jet writes; no reader needs it
inline constexpr size_t kEngineVersion = 0x9C; // "4.0", zero-terminated
}  // namespace header

// A table definition (tdef), possibly continued over several pages.
namespace tdef {
inline constexpr size_t kNextPage = 4;  // continuation page, 0 for none
inline constexpr size_t kLength = 8;
inline constexpr size_t kMagic = 12;
inline constexpr size_t kRowCount = 16;
inline constexpr size_t kAutoNumber = 20;
inline constexpr size_t kAutoNumberFlag = 24;
inline constexpr size_t kTableType = 40;  // 'N' user table, 'S' system table
inline constexpr size_t kMaxColumns = 41;
inline constexpr size_t kVariableColumns = 43;
inline constexpr size_t kColumnCount = 45;
inline constexpr size_t kIndexCount = 47;
inline constexpr size_t kRealIndexCount = 51;
inline constexpr size_t kOwnedPagesMap = 55;  // row pointer to the usage map of the data pages
inline constexpr size_t kFreePagesMap = 59;
inline constexpr size_t kHeaderSize = 63;  // then real-index entries, columns, names, indexes
inline constexpr size_t kRealIndexInfoSize = 12;
inline constexpr size_t kContinuationHeaderSize = 8;
inline constexpr uint32_t kMagicValue = 1625;
inline constexpr uint32_t kIndexMagicValue = 1923;
}  // namespace tdef

// One column descriptor in a table definition.
namespace column {
inline constexpr size_t kSize = 25;
inline constexpr size_t kType = 0;
inline constexpr size_t kMagic = 1;
inline constexpr size_t kNumber = 5;  // bit in the null mask
inline constexpr size_t kVarIndex = 7;
inline constexpr size_t kLiveIndex = 9;
inline constexpr size_t kSortOrder = 11;  // text: the collation; Numeric: precision and scale
inline constexpr size_t kPrecision = 11;
inline constexpr size_t kScale = 12;
inline constexpr size_t kFlags = 15;
inline constexpr size_t kExtendedFlags = 16;
inline constexpr size_t kFixedOffset = 21;
inline constexpr size_t kLength = 23;
}  // namespace column

// A data page (type 0x01): a header, a slot table growing down the page, rows packed from the
// end of the page upwards.
namespace datapage {
inline constexpr size_t kRowCount = 12;
inline constexpr size_t kHeaderSize = 14;  // the slot table starts here, two bytes a row
inline constexpr uint16_t kMaxRows = 255;
inline constexpr uint16_t kSlotDeleted = 0x8000;   // also marks the target of an overflow pointer
inline constexpr uint16_t kSlotOverflow = 0x4000;  // alone: the slot holds a pointer to the real row
inline constexpr uint16_t kSlotOffsetMask = 0x1FFF;
}  // namespace datapage

// A usage map: a row whose first byte says its kind.
namespace usagemap {
inline constexpr size_t kType = 0;
inline constexpr uint8_t kInline = 0;     // a start page and a bitmap in the row
inline constexpr uint8_t kReference = 1;  // pointers to bitmap pages
inline constexpr size_t kInlineStartPage = 1;
inline constexpr size_t kInlineBitmap = 5;
inline constexpr size_t kReferencePages = 1;    // then 32-bit page numbers
inline constexpr size_t kBitmapPageHeader = 4;  // a bitmap page's bits start here
inline constexpr uint32_t kPagesPerBitmapPage = (kPageSize - kBitmapPageHeader) * 8;
}  // namespace usagemap

// The 12-byte field of a Memo or OLE value in its row, and the rows of a long-value chain.
namespace longvalue {
inline constexpr size_t kFieldHeaderSize = 12;
inline constexpr size_t kLengthWord = 0;  // the length, its top two bits the kind
inline constexpr size_t kPointer = 4;
inline constexpr size_t kUnused = 8;
inline constexpr uint32_t kInline = 0x80000000u;     // the bytes follow the header in the row
inline constexpr uint32_t kSingleRow = 0x40000000u;  // one long-value row holds them
inline constexpr uint32_t kChain = 0;                // rows that each start with the next's pointer
inline constexpr uint32_t kKindMask = 0xC0000000u;
inline constexpr size_t kChainNext = 0;
inline constexpr size_t kChainData = 4;
}  // namespace longvalue

// Index pages (leaf 0x04, node 0x03).
namespace index {
inline constexpr size_t kPreviousPage = 12;
inline constexpr size_t kNextPage = 16;
inline constexpr size_t kTailPage = 20;
inline constexpr size_t kEntryBitmask = 27;  // a bit where each entry ends
inline constexpr size_t kEntriesStart = 0x1E0;
inline constexpr size_t kLeafEntrySize = 9;   // flag, 4-byte key, 3-byte page, slot
inline constexpr size_t kNodeEntrySize = 13;  // a leaf entry and the child page
}  // namespace index

}  // namespace orvanta::store
