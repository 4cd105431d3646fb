#include "store/jet/jet_file.h"

#include <cstring>

#include "store/jet/jet_header.h"
#include "store/jet/page_cache.h"
#include "store/jet/read_only_file.h"
#include "store/jet/text_units.h"

namespace orvanta::store {
namespace {

// 4 MiB of pages: enough that a row, its long value and the map leading to them are all in
// memory at once, small enough that reading a file of any size stays flat.
constexpr size_t kCachedPages = 1024;

std::string hexByte(uint8_t b) {
    return std::string("0x") + kLowerHexDigits[b >> 4] + kLowerHexDigits[b & 15];
}

// What the version byte of a file with the Jet or ACE signature says it is, with its article.
std::string versionName(bool ace, uint8_t version) {
    if (!ace && version == 0) return "a Jet 3 (Access 97) database";
    if (version >= 2 && version <= 6) {
        static const char* const kAce[] = {"ACE 12 (Access 2007)", "ACE 14 (Access 2010)", "ACE 15 (Access 2013)",
                                           "ACE 16 (Access 2016)", "ACE 17 (Access 2019)"};
        return std::string("an ") + kAce[version - 2] + " database";
    }
    return std::string(ace ? "an ACE" : "a Jet") + " database of unknown version (version byte " + hexByte(version) + ")";
}

}  // namespace

std::shared_ptr<const JetFile> JetFile::open(const std::string& path) {
    std::shared_ptr<JetFile> file(new JetFile());
    file->origin_ = "'" + path + "'";
    file->disk_ = std::make_unique<ReadOnlyFile>(path);
    const uint64_t size = file->disk_->size();
    uint8_t header[kPageSize] = {};
    const size_t got = file->disk_->readAt(0, header, kPageSize);
    file->validate(file->origin_, got < kPageSize ? got : size, ByteView(header, kPageSize, 0));
    file->cache_ = std::make_unique<PageCache>(
        kCachedPages, [raw = file.get()](uint32_t number, uint8_t* out) { raw->readPage(number, out); });
    return file;
}

std::shared_ptr<const JetFile> JetFile::fromBytes(std::vector<uint8_t> bytes) {
    std::shared_ptr<JetFile> file(new JetFile());
    file->owned_ = std::move(bytes);
    file->origin_ = "the database";
    const size_t size = file->owned_.size();
    file->validate(file->origin_, size, ByteView(file->owned_.data(), std::min<size_t>(size, kPageSize), 0));
    return file;
}

JetFile::~JetFile() = default;

void JetFile::validate(const std::string& origin, uint64_t size, ByteView header) {
    if (size < kPageSize)
        throw StoreError(origin + " is too short to be a Jet database (" + std::to_string(size) + " bytes)");
    static const char kJet[] = "Standard Jet DB";
    static const char kAce[] = "Standard ACE DB";
    const bool isJet = std::memcmp(header.data() + header::kSignature, kJet, sizeof kJet) == 0;
    const bool isAce = std::memcmp(header.data() + header::kSignature, kAce, sizeof kAce) == 0;
    if (header.u8(page::kType) != kHeaderPage || (!isJet && !isAce))
        throw StoreError(origin + " is not a Jet database: it lacks the \"Standard Jet DB\" signature");
    const uint8_t version = header.u8(header::kVersion);
    if (isAce || version != header::kJet4Version)
        throw StoreError(origin + " is " + versionName(isAce, version) + "; only Jet 4 (Access 2000-2003) files are read");
    const auto& mask = headerKeystream();
    uint32_t key = 0;
    for (int i = 0; i < 4; ++i)
        key |= static_cast<uint32_t>(header.u8(header::kDatabaseKey + i) ^ mask[header::kDatabaseKey - header::kMaskStart + i])
               << (8 * i);
    if (key != 0)
        throw StoreError(origin + " is encoded (database key " + std::to_string(key) + "), and encoded files are not read");
    if (size % kPageSize != 0)
        throw StoreError(origin + " is damaged: its size of " + std::to_string(size) +
                         " bytes is not a whole number of 4096-byte pages");
    if (size / kPageSize > 0xFFFFFF) throw StoreError(origin + " has more pages than a Jet 4 file can address");
    pageCount_ = static_cast<uint32_t>(size / kPageSize);
}

void JetFile::readPage(uint32_t number, uint8_t* out) const {
    const size_t got = disk_->readAt(static_cast<uint64_t>(number) * kPageSize, out, kPageSize);
    if (got != kPageSize)
        throw StoreError(origin_ + " ends before page " + std::to_string(number) + ": the file has shrunk since it was opened");
}

ByteView JetFile::page(uint32_t number) const {
    if (number >= pageCount_)
        throw StoreError("page " + std::to_string(number) + " lies past the end of the file (" + std::to_string(pageCount_) +
                         " pages)");
    if (!cache_) return ByteView(owned_.data() + static_cast<size_t>(number) * kPageSize, kPageSize, number);
    CachedPage* cached = cache_->get(number);
    return ByteView(cached->bytes, kPageSize, number, cached);
}

ByteView JetFile::pageOfType(uint32_t number, uint8_t type, const char* purpose) const {
    ByteView p = page(number);
    if (p.u8(page::kType) != type)
        p.fail(std::string("expected ") + purpose + " (page type " + hexByte(type) + "), found page type " +
               hexByte(p.u8(page::kType)));
    return p;
}

uint64_t JetFile::pagesRead() const { return cache_ ? cache_->reads() : 0; }

std::optional<FileIdentity> JetFile::identity() const {
    if (!disk_) return std::nullopt;
    return disk_->identity();
}

}  // namespace orvanta::store
