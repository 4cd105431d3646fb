#include "shell/res.h"

#include "shell/mapped_copy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QResource>
#include <QDateTime>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <filesystem>
#include <system_error>

#if defined(Q_OS_WIN)
#include <windows.h>
#endif

namespace orvanta {
namespace {

#if defined(Q_OS_WIN)
// A module resource of this program, looked up as Windows looks resources up (type and name
// without regard to letter case). Resources stay mapped for the life of the module.
QByteArray moduleResource(const QString& name, const QString& type) {
    HRSRC found = FindResourceW(nullptr, reinterpret_cast<LPCWSTR>(name.utf16()), reinterpret_cast<LPCWSTR>(type.utf16()));
    HGLOBAL loaded = found ? LoadResource(nullptr, found) : nullptr;
    const void* data = loaded ? LockResource(loaded) : nullptr;
    if (!data) throw ShellError("resource " + name.toStdString() + " of type " + type.toStdString() + " not found");
    return QByteArray::fromRawData(static_cast<const char*>(data), static_cast<qsizetype>(SizeofResource(nullptr, found)));
}
#endif

#if !defined(Q_OS_WIN)
// An entry of a resource folder, its name matched without regard to letter case, as Windows
// matches resource types and names.
QString findEntry(const QString& folder, const QString& name) {
    const QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    for (const QString& entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0) return folder + "/" + entry;
    return {};
}
#endif

// Puts the file at from in the place of to, in one step, replacing whatever file is there.
void replaceFile(const QString& from, const QString& to) {
#if defined(Q_OS_WIN)
    if (!MoveFileExW(reinterpret_cast<LPCWSTR>(QDir::toNativeSeparators(from).utf16()),
                     reinterpret_cast<LPCWSTR>(QDir::toNativeSeparators(to).utf16()), MOVEFILE_REPLACE_EXISTING))
        throw ShellError("cannot create file " + to.toStdString() + ": Windows error " + std::to_string(GetLastError()));
#else
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(from.toStdU16String()), std::filesystem::path(to.toStdU16String()), error);
    if (error) throw ShellError("cannot create file " + to.toStdString() + ": " + error.message());
#endif
}

// The temporary a write of fileName goes through: its name and a random number in base 36.
QString temporaryNameFor(const QString& fileName) {
    return fileName + "." + QString::number(QRandomGenerator::global()->generate64(), 36);
}

// Temporaries left by earlier runs that were killed while writing fileName: named as ours, a
// plain file (never a link), and older than any write takes, so another run's write in progress
// is left alone.
void removeStaleTemporaries(const QString& fileName) {
    static const QRegularExpression ours(QStringLiteral("^[0-9a-z]{1,13}$"));
    const QFileInfo target(fileName);
    const QString prefix = target.fileName() + ".";
    const QDateTime staleBefore = QDateTime::currentDateTimeUtc().addSecs(-60);
    for (const QFileInfo& entry : target.dir().entryInfoList({prefix + "*"}, QDir::Files | QDir::Hidden | QDir::NoSymLinks)) {
        if (!ours.match(entry.fileName().mid(prefix.size())).hasMatch() || entry.isSymLink()) continue;
        if (entry.lastModified().toUTC() < staleBefore) QFile::remove(entry.filePath());
    }
}

// Writes all of data. A full disk first shows as a short write with no error of its own; the
// write of the rest then fails and records the cause.
bool writeAll(QFile& out, const QByteArray& data) {
    for (qint64 done = 0; done < data.size();) {
        const qint64 written = out.write(data.constData() + done, data.size() - done);
        if (written <= 0) return false;
        done += written;
    }
    return true;
}

}  // namespace

QByteArray ResourceBytes(const QString& resourceName, const QString& resourceType) {
#if defined(Q_OS_WIN)
    return moduleResource(resourceName, resourceType);
#else
    const QString typeFolder = findEntry(":", resourceType);
    const QString path = typeFolder.isEmpty() ? QString() : findEntry(typeFolder, resourceName);
    QResource resource(path);
    if (path.isEmpty() || !resource.isValid() || QFileInfo(path).isDir())
        throw ShellError("resource " + resourceName.toStdString() + " of type " + resourceType.toStdString() + " not found");
    // Stored uncompressed, the resource is one block of mapped memory, which the kernel can copy
    // from the file behind it.
    return resource.compressionAlgorithm() == QResource::NoCompression
               ? QByteArray::fromRawData(reinterpret_cast<const char*>(resource.data()), resource.size())
               : resource.uncompressedData();
#endif
}

void ExtractResourceToFile(const QString& resourceName, const QString& resourceType, const QString& fileName) {
    const QByteArray data = ResourceBytes(resourceName, resourceType);

    const QFileInfo target(fileName);
    if (target.isSymLink() || (target.exists() && !target.isFile()))
        throw ShellError("cannot create file " + fileName.toStdString() + ": something other than a file is in the way");

    // Written beside the target and renamed over it: a file that another instance still has
    // mapped is replaced, never truncated under it, and a failed write leaves nothing behind.
    // No sync to disk: the copy lives for one run only. The file is closed for real before the
    // rename, which Windows needs.
    removeStaleTemporaries(fileName);
    QFile out(temporaryNameFor(fileName));
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw ShellError("cannot create file " + fileName.toStdString() + ": " + out.errorString().toStdString());
    struct RemoveUnlessKept {
        QFile& file;
        bool keep = false;
        ~RemoveUnlessKept() {
            if (!keep) file.remove();
        }
    } partial{out};
    // Copied by the kernel from the file behind the bytes where it can be, as cp does, or else
    // in one write.
    const size_t size = static_cast<size_t>(data.size());
#if defined(Q_OS_WIN)
    bool written = false;  // a C runtime descriptor for the handle would keep the file open
#else
    bool written = CopyMappedBytes(data.constData(), size, out.handle());
#endif
    if (!written) {
        PrefetchMapped(data.constData(), size);
        written = writeAll(out, data);
    }
    if (!written || !out.flush())
        throw ShellError("cannot write file " + fileName.toStdString() + ": " + out.errorString().toStdString());
    out.close();
    replaceFile(out.fileName(), fileName);
    partial.keep = true;
}

}  // namespace orvanta
