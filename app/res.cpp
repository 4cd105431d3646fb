#include "res.h"

#include "mapped_copy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QResource>
#include <QTemporaryFile>
#include <filesystem>
#include <system_error>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace orvanta {
namespace {

// Resources live at ":/TYPE/NAME"; Windows looks both up without regard to letter case.
QString findEntry(const QString& folder, const QString& name) {
    const QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    for (const QString& entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0) return folder + "/" + entry;
    return {};
}

// The resource is mapped memory; mapping it in with one call is much cheaper than one page
// fault per page while the write copies it. Best effort: older kernels say no and fault as usual.
void prefetchMapped(const QByteArray& data) {
#if defined(__linux__) && defined(MADV_POPULATE_READ)
    const uintptr_t pageSize = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const uintptr_t start = reinterpret_cast<uintptr_t>(data.constData()) & ~(pageSize - 1);
    const uintptr_t end = reinterpret_cast<uintptr_t>(data.constData()) + static_cast<uintptr_t>(data.size());
    madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_READ);
#else
    (void)data;
#endif
}

}  // namespace

void ExtractResourceToFile(const QString& resourceName, const QString& resourceType, const QString& fileName) {
    const QString typeFolder = findEntry(":", resourceType);
    const QString path = typeFolder.isEmpty() ? QString() : findEntry(typeFolder, resourceName);
    QResource resource(path);
    if (path.isEmpty() || !resource.isValid() || QFileInfo(path).isDir())
        throw ShellError("resource " + resourceName.toStdString() + " of type " + resourceType.toStdString() + " not found");

    const QFileInfo target(fileName);
    if (target.isSymLink() || (target.exists() && !target.isFile()))
        throw ShellError("cannot create file " + fileName.toStdString() + ": something other than a file is in the way");

    // Written beside the target and renamed over it: a file that another instance still has
    // mapped is replaced, never truncated under it, and a failed write leaves nothing behind.
    // No sync to disk: the copy lives for one run only.
    QTemporaryFile out(fileName + ".XXXXXX");
    if (!out.open())
        throw ShellError("cannot create file " + fileName.toStdString() + ": " + out.errorString().toStdString());
    // Stored uncompressed, the resource is one block of memory and goes out in one write.
    const QByteArray data = resource.compressionAlgorithm() == QResource::NoCompression
                                ? QByteArray::fromRawData(reinterpret_cast<const char*>(resource.data()), resource.size())
                                : resource.uncompressedData();
    const bool copied = CopyMappedBytes(data.constData(), static_cast<size_t>(data.size()), out.handle());
    if (!copied) prefetchMapped(data);
    if ((!copied && out.write(data) != data.size()) || !out.flush())
        throw ShellError("cannot write file " + fileName.toStdString() + ": " + out.errorString().toStdString());
    out.close();
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(out.fileName().toStdU16String()),
                            std::filesystem::path(fileName.toStdU16String()), error);
    if (error) throw ShellError("cannot create file " + fileName.toStdString() + ": " + error.message());
    out.setAutoRemove(false);
}

}  // namespace orvanta
