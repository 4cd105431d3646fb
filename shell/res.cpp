#include "shell/res.h"

#include "shell/mapped_copy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QResource>
#include <QTemporaryFile>
#include <filesystem>
#include <system_error>

namespace orvanta {
namespace {

// Resources live at ":/TYPE/NAME"; Windows looks both up without regard to letter case.
QString findEntry(const QString& folder, const QString& name) {
    const QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    for (const QString& entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0) return folder + "/" + entry;
    return {};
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
    // Stored uncompressed, the resource is one block of mapped memory: copied by the kernel from
    // the file behind it where it can be, as cp does, or else in one write.
    const QByteArray data = resource.compressionAlgorithm() == QResource::NoCompression
                                ? QByteArray::fromRawData(reinterpret_cast<const char*>(resource.data()), resource.size())
                                : resource.uncompressedData();
    const size_t size = static_cast<size_t>(data.size());
    bool written = CopyMappedBytes(data.constData(), size, out.handle());
    if (!written) {
        PrefetchMapped(data.constData(), size);
        written = out.write(data) == data.size();
    }
    if (!written || !out.flush())
        throw ShellError("cannot write file " + fileName.toStdString() + ": " + out.errorString().toStdString());
    out.close();
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(out.fileName().toStdU16String()),
                            std::filesystem::path(fileName.toStdU16String()), error);
    if (error) throw ShellError("cannot create file " + fileName.toStdString() + ": " + error.message());
    out.setAutoRemove(false);
}

}  // namespace orvanta
