#include "shell/single_instance.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSysInfo>
#include <QThread>
#include <QWidget>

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

void SingleInstance::tryLock() {
    first_ = true;
    if (folder_.isEmpty()) return;
    lock_ = std::make_unique<QLockFile>(QDir(folder_).filePath(QStringLiteral("instance.lock")));
    // Held as long as the program runs: never stale by age, only when its process is gone.
    lock_->setStaleLockTime(0);
    bool locked = lock_->tryLock(0);
    QString host, app;
    if (!locked && lock_->error() == QLockFile::LockFailedError && lock_->getLockInfo(&runningPid_, &host, &app) &&
        runningPid_ == QCoreApplication::applicationPid() && host == lockMachineName()) {
        // This very process cannot be holding it: the holder died, and its id is ours now. (Qt
        // takes a lock as held while a process of the holder's id and name runs.)
        locked = lock_->removeStaleLockFile() && lock_->tryLock(0);
    }
    if (!locked) {
        first_ = lock_->error() != QLockFile::LockFailedError;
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
