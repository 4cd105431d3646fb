#include "shell/single_instance.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QThread>
#include <QWidget>
#include <cstdio>

#include "shell/data_folder.h"
#include "shell/message_box.h"

#if defined(Q_OS_WIN)
#include <windows.h>
#endif

namespace orvanta {
namespace {

QString userFolderIfUsable() {
    try {
        return PrivateDataFolder();
    } catch (const std::exception&) {
        return {};
    }
}

// The machine's name as a lock file records it: Qt writes COMPUTERNAME on Windows (it avoids a
// name lookup there) and the host name elsewhere.
QString lockMachineName() {
#if defined(Q_OS_WIN)
    return qEnvironmentVariable("COMPUTERNAME");
#else
    return QSysInfo::machineHostName();
#endif
}

ForegroundGrant& foregroundGrant() {
    static ForegroundGrant current;
    return current;
}

void grantForeground(qint64 pid) {
    if (foregroundGrant()) {
        foregroundGrant()(pid);
        return;
    }
#if defined(Q_OS_WIN)
    if (pid > 0) AllowSetForegroundWindow(static_cast<DWORD>(pid));
#endif
}

}  // namespace

SingleInstance::SingleInstance() : SingleInstance(userFolderIfUsable()) {}

SingleInstance::SingleInstance(const QString& folder)
    : folder_(folder), requestPath_(QDir(folder).filePath(QStringLiteral("show-request"))) {
    tryLock();
}

QString SingleInstance::lockPath() const { return QDir(folder_).filePath(QStringLiteral("instance.lock")); }

void SingleInstance::tryLock() {
    first_ = true;
    runningHost_.clear();
    if (folder_.isEmpty()) return;
    lock_ = std::make_unique<QLockFile>(lockPath());
    // Held as long as the program runs: never stale by age, only when its process is gone.
    lock_->setStaleLockTime(0);
    bool locked = lock_->tryLock(0);
    bool unusable = false;
    if (!locked && lock_->error() == QLockFile::LockFailedError && removeLockOfNoRunningProgram(unusable))
        locked = lock_->tryLock(0);
    if (!locked) {
        // Only a lock a running program holds keeps this start from running.
        first_ = unusable || lock_->error() != QLockFile::LockFailedError;
        if (first_) std::fprintf(stderr, "orvanta: %s cannot be locked; this start runs without it\n", qPrintable(lock_->fileName()));
        lock_.reset();
        return;
    }
    runningPid_ = 0;
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, &SingleInstance::takeRequests,
            Qt::UniqueConnection);
    watcher_.addPath(folder_);
    // One made before the watch began (a start at the same moment, or a dead program's) is
    // taken now: the window is about to show anyway.
    takeRequests();
}

// Qt has already taken over a lock whose process is gone, as its content names it; what is
// left is a lock whose content names a running process, or one it cannot read at all. Removes
// the lock where no running program can hold it; sets unusable where something that is no lock
// file stands in its place and cannot be removed.
bool SingleInstance::removeLockOfNoRunningProgram(bool& unusable) {
    const QString path = lock_->fileName();
    QString host, app;
    if (lock_->getLockInfo(&runningPid_, &host, &app)) {
        if (!host.isEmpty() && host != lockMachineName()) {
            // A program on another machine that shares this folder: this machine cannot tell
            // whether it runs, so the lock stays and the user is told where it is held.
            runningHost_ = host;
            return false;
        }
        // This very process cannot be holding it: the holder died, and its id is ours now. (Qt
        // takes a lock as held while a process of the holder's id and name runs.)
        return runningPid_ == QCoreApplication::applicationPid() && lock_->removeStaleLockFile();
    }
    runningPid_ = 0;
    // Empty, garbled or unreadable: no program writes such a lock but one killed, or stopped by
    // a full disk, between making the file and writing its content. A live holder keeps the
    // file open (and, on POSIX, a lock on it), which removeStaleLockFile respects; the moment
    // between its making the file and locking it is covered by leaving a file younger than a
    // second alone.
    const QFileInfo info(path);
    if (info.isSymLink() || (info.exists() && !info.isFile() && !info.isDir())) return QFile::remove(path);
    if (info.isDir()) {
        unusable = !QDir().rmdir(path);  // an empty folder goes; anything in it is the user's
        return !unusable;
    }
    if (qAbs(info.lastModified().msecsTo(QDateTime::currentDateTime())) < kYoungestStaleLockMs) return false;
    if (lock_->removeStaleLockFile()) return true;
    // One the user cannot open is theirs to mend: made readable again, it goes the same way.
    return !info.isReadable() && QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner) &&
           lock_->removeStaleLockFile();
}

bool SingleInstance::tryAgain() {
    if (!first_) tryLock();
    return first_;
}

SingleInstance::~SingleInstance() = default;

void SingleInstance::takeRequests() {
    if (QFile::exists(requestPath_) && QFile::remove(requestPath_)) emit showRequested();
}

bool SingleInstance::askRunningToShow(int waitMs) const {
    grantForeground(runningPid_);
    QFile request(requestPath_);
    if (!request.open(QIODevice::WriteOnly)) return false;
    request.close();
    // The running program may still be starting: it takes the request once it watches.
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < waitMs) {
        if (!QFile::exists(requestPath_)) return true;
        QThread::msleep(20);
    }
    QFile::remove(requestPath_);  // unanswered: not left for a later start to find
    return false;
}

bool RunsThisStart(SingleInstance& instance) {
    if (instance.isFirst()) return true;
    if (!instance.runningHost().isEmpty()) {
        // No request reaches a program on another machine; the user learns where it runs, and
        // which file to remove if it no longer does (a machine that went down with it running).
        ShowMessage(QStringLiteral("Orvanta已经在另一台计算机“%1”上运行,它与这台计算机使用同一个用户文件夹。请先在那里退出Orvanta;"
                                   "如果那里已经没有运行,请删除文件“%2”后再试。")
                        .arg(instance.runningHost(), QDir::toNativeSeparators(instance.lockPath())));
        return false;
    }
    if (instance.askRunningToShow() || instance.tryAgain()) return instance.isFirst();
    ShowMessage(QStringLiteral("Orvanta已经在运行,但没有响应。请稍后再试。"));
    return false;
}

ForegroundGrant SetForegroundGrant(ForegroundGrant grant) {
    ForegroundGrant previous = std::move(foregroundGrant());
    foregroundGrant() = std::move(grant);
    return previous;
}

void SingleInstance::showOnLaterStarts(QWidget* window) {
    connect(this, &SingleInstance::showRequested, window, [window] {
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
        window->show();
        window->raise();
        window->activateWindow();
    });
}

}  // namespace orvanta
