#pragma once

#include <QByteArray>
#include <QString>
#include <stdexcept>
#include <string>

namespace orvanta {

// A start-up step that could not be done: a resource that is not there, a file that cannot be
// written. The message says which.
class ShellError : public std::runtime_error {
public:
    explicit ShellError(const std::string& message) : std::runtime_error(message) {}
};

// The bytes of the resource resourceName of type resourceType, both found with letter case
// ignored: a module resource on Windows, a Qt resource at ":/TYPE/NAME" elsewhere. The bytes are
// not copied where they lie in memory as they are. Throws ShellError when there is none.
QByteArray ResourceBytes(const QString& resourceName, const QString& resourceType);

// Writes the resource resourceName of type resourceType, both found with letter case ignored,
// to fileName byte for byte, creating or replacing it. Refuses to write through anything but a
// regular file (a planted link is not followed). Throws ShellError; a failed write leaves no
// partial file. Temporaries that runs killed while writing left beside fileName are removed.
void ExtractResourceToFile(const QString& resourceName, const QString& resourceType, const QString& fileName);

}  // namespace orvanta
