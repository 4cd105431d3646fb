/*
 * Opens a Jet 4 database as one read-only run of bytes and hands out views of its 4096-byte pages.
 * Both factories fill the data pointer and size, from a mapping, a read file or a given vector,
 * and then pass through the same validation, which sets the page count that page lookups check
 * against. Views point straight into those bytes, so they must not outlive the file object.
 */
#include "jet_file.h"

#include <cstring>
#include <fstream>
#include <iterator>

#include "jet_header.h"

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace orvanta::store {
namespace {

std::string hexByte(uint8_t b) {
    // Two digits come out even for small values: 5 gives 0x05.
    static const char digits[] = "0123456789abcdef";
    return std::string("0x") + digits[b >> 4] + digits[b & 15];
}

}  // namespace

std::shared_ptr<const JetFile> JetFile::open(const std::string& path) {
    std::shared_ptr<JetFile> file(new JetFile());
#if !defined(_WIN32)
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw StoreError("cannot open database '" + path + "': " + std::strerror(errno));
    struct stat st {};
    // Only a regular file has an st_size that can be taken as the length to map.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw StoreError("'" + path + "' is not a regular file");
    }
    file->size_ = static_cast<size_t>(st.st_size);
    // mmap refuses a length of zero, so an empty file keeps a null data pointer and is turned away
    // by validate on its size.
    if (file->size_ > 0) {
        void* map = ::mmap(nullptr, file->size_, PROT_READ, MAP_PRIVATE, fd, 0);
        if (map == MAP_FAILED) {
            ::close(fd);
            throw StoreError("cannot map database '" + path + "': " + std::strerror(errno));
        }
        // The mapping outlives the descriptor, which can be closed straight away; a non-null
        // mapping_ tells the destructor to unmap.
        file->mapping_ = map;
        file->data_ = static_cast<const uint8_t*>(map);
    }
    ::close(fd);
#else
    std::ifstream in(path, std::ios::binary);
    if (!in) throw StoreError("cannot open database '" + path + "'");
    file->owned_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    file->data_ = file->owned_.data();
    file->size_ = file->owned_.size();
#endif
    // If this throws, the shared pointer destroys the object and so releases the mapping.
    file->validate("'" + path + "'");
    return file;
}

std::shared_ptr<const JetFile> JetFile::fromBytes(std::vector<uint8_t> bytes) {
    std::shared_ptr<JetFile> file(new JetFile());
    // Move first, then take the pointer: data_ must refer to owned_'s own buffer, which may not be
    // resized afterwards.
    file->owned_ = std::move(bytes);
    file->data_ = file->owned_.data();
    file->size_ = file->owned_.size();
    file->validate("the database");
    return file;
}

JetFile::~JetFile() {
#if !defined(_WIN32)
    if (mapping_) ::munmap(mapping_, size_);
#endif
}

void JetFile::validate(const std::string& origin) {
    // Comes first because the checks below read inside the first page.
    if (size_ < kPageSize) throw StoreError(origin + " is too short to be a Jet database (" + std::to_string(size_) + " bytes)");
    ByteView header(data_, kPageSize, 0);
    static const char kJet[] = "Standard Jet DB";
    static const char kAce[] = "Standard ACE DB";
    // sizeof counts the closing zero, so 16 bytes are compared, at offsets 4 to 19, right before
    // the version byte at 0x14.
    const bool isJet = std::memcmp(data_ + 4, kJet, sizeof kJet) == 0;
    const bool isAce = std::memcmp(data_ + 4, kAce, sizeof kAce) == 0;
    if (header.u8(0) != kHeaderPage || (!isJet && !isAce))
        throw StoreError(origin + " is not a Jet database (no \"Standard Jet DB\" signature)");
    const uint8_t version = header.u8(0x14);
    if (isAce || version != kJet4Version) {
        static const char* const kNames[] = {"Jet 3", "Jet 4", "ACE 12 (Access 2007)", "ACE 14 (Access 2010)",
                                             "ACE 15 (Access 2013)", "ACE 16 (Access 2016)", "ACE 17 (Access 2019)"};
        // The test against 7 keeps the index inside kNames; an ACE signature with version 0 or 1
        // is reported by its byte, since those two names are Jet ones.
        std::string found = isAce && version < 2 ? "ACE (version byte " + hexByte(version) + ")"
                            : version < 7              ? kNames[version]
                                                       : "database of unknown version " + hexByte(version);
        throw StoreError(origin + " is a " + found + " database; only Jet 4 (Access 2000-2003) files are read");
    }
    const auto& mask = headerKeystream();
    uint32_t key = 0;
    // XOR with the header mask recovers the key, low byte first; zero means the pages are stored
    // in clear.
    for (int i = 0; i < 4; ++i)
        key |= static_cast<uint32_t>(data_[kDatabaseKeyOffset + i] ^ mask[kDatabaseKeyOffset - kHeaderMaskStart + i]) << (8 * i);
    if (key != 0) throw StoreError(origin + " is encoded (database key " + std::to_string(key) + "); encoded files are not read");
    if (size_ % kPageSize != 0)
        throw StoreError(origin + " is damaged: its size (" + std::to_string(size_) + " bytes) is not a whole number of 4096-byte pages");
    // Row pointers keep the page number in 24 bits, above an 8-bit slot number.
    if (size_ / kPageSize > 0xFFFFFF)
        throw StoreError(origin + " has more pages than a Jet 4 file can address");
    pageCount_ = static_cast<uint32_t>(size_ / kPageSize);
}

void JetFile::prefetchAll() const {
#if defined(__linux__) && defined(MADV_POPULATE_READ)
    if (mapping_) ::madvise(mapping_, size_, MADV_POPULATE_READ);
#endif
}

ByteView JetFile::page(uint32_t number) const {
    if (number >= pageCount_)
        throw StoreError("page " + std::to_string(number) + " is outside the file (" + std::to_string(pageCount_) + " pages)");
    // Widened before multiplying: page 1,048,576 starts at byte 4,294,967,296, which 32 bits
    // cannot hold.
    return ByteView(data_ + static_cast<size_t>(number) * kPageSize, kPageSize, number);
}

ByteView JetFile::pageOfType(uint32_t number, uint8_t type, const char* purpose) const {
    ByteView p = page(number);
    if (p.u8(0) != type)
        p.fail(std::string("expected ") + purpose + " (page type " + hexByte(type) + "), found page type " + hexByte(p.u8(0)));
    return p;
}

}  // namespace orvanta::store
