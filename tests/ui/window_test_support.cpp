/*
 * These helpers change process-wide state for window tests: the message handler, the data folder
 * variable and descriptor 2. The two captures save the former state when built and put it back
 * when destroyed, so nested ones must end in reverse order. The data folder must be set before the
 * tested code looks it up.
 */
#include "window_test_support.h"

#include <QDir>
#include <QFile>
#include <cstdio>

#if defined(Q_OS_WIN)
#include <io.h>
#include <windows.h>

#include <shlobj.h>
#else
#include <unistd.h>
#endif

namespace {

#if defined(Q_OS_WIN)
int duplicate(int fd) { return _dup(fd); }
int duplicateTo(int fd, int to) { return _dup2(fd, to); }
int closeDescriptor(int fd) { return _close(fd); }
#else
int duplicate(int fd) { return dup(fd); }
int duplicateTo(int fd, int to) { return dup2(fd, to); }
int closeDescriptor(int fd) { return close(fd); }
#endif

}  // namespace

MessageCapture::MessageCapture() {
    // The handler keeps a pointer to this object, so the destructor must replace it before
    // messages goes away.
    previous_ = orvanta::SetMessageHandler([this](const QString& text) { messages << text; });
}

MessageCapture::~MessageCapture() { orvanta::SetMessageHandler(previous_); }

// On Windows the program's folder is the user's local application data folder, which cannot be
// moved for a test: the tests use it as it is (under Wine, inside the Wine prefix).
TestDataFolder::TestDataFolder() {
#if !defined(Q_OS_WIN)
    qputenv("XDG_DATA_HOME", dir_.path().toUtf8());
#endif
}

QString TestDataFolder::appFolder() const {
#if defined(Q_OS_WIN)
    wchar_t path[MAX_PATH] = {};
    SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, 0, path);
    return QDir::fromNativeSeparators(QString::fromWCharArray(path)) + "/Orvanta";
#else
    return dir_.path() + "/Orvanta/Orvanta";  // $XDG_DATA_HOME/organisation/application
#endif
}

void TestDataFolder::blockWithFile() {
    QFile blocker(dir_.path() + "/blocker");
    blocker.open(QIODevice::WriteOnly);
    blocker.write("not a folder");
    blocker.close();
    // The path runs through a regular file, so no folder can be created there.
    qputenv("XDG_DATA_HOME", (dir_.path() + "/blocker/data").toUtf8());
}

StandardErrorCapture::StandardErrorCapture() {
    file_.open();
    // Text buffered before the switch belongs to the old target, so it is pushed out first.
    std::fflush(stderr);
    saved_ = duplicate(2);
    duplicateTo(file_.handle(), 2);
}

StandardErrorCapture::~StandardErrorCapture() {
    std::fflush(stderr);
    duplicateTo(saved_, 2);
    closeDescriptor(saved_);
}

QString StandardErrorCapture::text() {
    std::fflush(stderr);
    // Reading on to the end leaves the position where later output continues.
    file_.seek(0);
    return QString::fromUtf8(file_.readAll());
}

QString statusText(QWidget* form) { return child<QLabel>(form, "StatusPanel0")->text(); }

