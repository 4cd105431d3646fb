#include "store/jet/table_def.h"

#include <algorithm>
#include <unordered_set>

#include "store/jet/jet_header.h"
#include "store/jet/jet_text.h"

namespace orvanta::store {
namespace {

// The largest definition the engine makes, 255 columns with 64-character names and 32 indexes
// with theirs, takes about 47 KB: twelve pages. A longer chain is damage, refused before it
// costs the file's worth of pages.
constexpr uint32_t kMaxDefinitionPages = 32;

// A tdef may run over several pages; the logical definition is the first page followed by
// each continuation page less its 8-byte header. A chain that comes back to a page it has been
// through is damage, found on the first repeat rather than after the file's worth of pages.
std::vector<uint8_t> gatherDefinition(const JetFile& file, uint32_t firstPage) {
    std::vector<uint8_t> buffer;
    std::unordered_set<uint32_t> visited;
    uint32_t page = firstPage;
    // The first page is read whatever its number; after it, page 0 ends the chain.
    for (uint32_t hops = 0; hops == 0 || page != 0; ++hops) {
        if (hops == kMaxDefinitionPages)
            throw StoreError("table definition at page " + std::to_string(firstPage) + " continues over more than " +
                             std::to_string(kMaxDefinitionPages) + " pages (page " + std::to_string(page) + " would be the next)");
        if (!visited.insert(page).second)
            throw StoreError("table definition at page " + std::to_string(firstPage) +
                             " has a looping continuation chain (page " + std::to_string(page) + " comes twice)");
        ByteView bytes = file.pageOfType(page, kTableDefinitionPage, "a table definition page");
        size_t skip = hops == 0 ? 0 : tdef::kContinuationHeaderSize;
        buffer.insert(buffer.end(), bytes.data() + skip, bytes.data() + bytes.size());
        page = bytes.u32(tdef::kNextPage);
    }
    return buffer;
}

}  // namespace

uint16_t fixedSizeOf(ColumnType type, uint16_t declaredLength) {
    switch (type) {
        case ColumnType::Boolean: return 0;
        case ColumnType::Byte: return 1;
        case ColumnType::Integer: return 2;
        case ColumnType::Long:
        case ColumnType::Single: return 4;
        case ColumnType::Currency:
        case ColumnType::Double:
        case ColumnType::DateTime: return 8;
        case ColumnType::Guid: return 16;
        case ColumnType::Numeric: return 17;
        default: return declaredLength;
    }
}

TableDef readTableDef(const JetFile& file, uint32_t page) {
    const std::vector<uint8_t> buffer = gatherDefinition(file, page);
    ByteView def(buffer.data(), buffer.size(), page);

    TableDef table;
    table.page = page;
    table.rowCount = def.u32(tdef::kRowCount);
    table.autoNumber = def.u32(tdef::kAutoNumber);
    table.maxColumns = def.u16(tdef::kMaxColumns);
    table.variableColumns = def.u16(tdef::kVariableColumns);
    const uint16_t columnCount = def.u16(tdef::kColumnCount);
    const uint32_t realIndexCount = def.u32(tdef::kRealIndexCount);
    table.ownedPagesMap = def.u32(tdef::kOwnedPagesMap);
    table.freePagesMap = def.u32(tdef::kFreePagesMap);

    if (realIndexCount > buffer.size() / tdef::kRealIndexInfoSize)
        def.fail("table definition claims " + std::to_string(realIndexCount) + " indexes, more than it has room for");
    size_t descriptor = tdef::kHeaderSize + tdef::kRealIndexInfoSize * realIndexCount;
    size_t names = descriptor + column::kSize * columnCount;
    if (names > buffer.size())
        def.fail("table definition claims " + std::to_string(columnCount) + " columns, more than it has room for");

    table.columns.reserve(columnCount);
    for (uint16_t i = 0; i < columnCount; ++i, descriptor += column::kSize) {
        ByteView d = def.slice(descriptor, column::kSize);
        Column c;
        c.type = static_cast<ColumnType>(d.u8(column::kType));
        c.number = d.u16(column::kNumber);
        c.varIndex = d.u16(column::kVarIndex);
        c.precision = d.u8(column::kPrecision);
        c.scale = d.u8(column::kScale);
        c.flags = d.u8(column::kFlags);
        c.fixedOffset = d.u16(column::kFixedOffset);
        c.length = d.u16(column::kLength);
        const uint16_t nameLength = def.u16(names);
        c.name = decodeJetText(def.slice(names + 2, nameLength));
        names += 2 + nameLength;
        table.columns.push_back(std::move(c));
    }
    std::stable_sort(table.columns.begin(), table.columns.end(),
                     [](const Column& a, const Column& b) { return a.number < b.number; });
    for (size_t i = 1; i < table.columns.size(); ++i)
        if (table.columns[i].number == table.columns[i - 1].number)
            def.fail("two columns share column number " + std::to_string(table.columns[i].number));
    return table;
}

}  // namespace orvanta::store
