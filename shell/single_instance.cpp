#include "shell/single_instance.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QWidget>

#include "shell/data_folder.h"

namespace orvanta {
namespace {

QString userFolderIfUsable() {
    try {
        return PrivateDataFolder();
    } catch (const std::exception&) {
        return {};
    }
}

}  // namespace

SingleInstance::SingleInstance() : SingleInstance(userFolderIfUsable()) {}

SingleInstance::SingleInstance(const QString& folder)
    : requestPath_(QDir(folder).filePath(QStringLiteral("show-request"))) {
    if (folder.isEmpty()) return;
    lock_ = std::make_unique<QLockFile>(QDir(folder).filePath(QStringLiteral("instance.lock")));
    // Held as long as the program runs: never stale by age, only when its process is gone.
    lock_->setStaleLockTime(0);
    if (!lock_->tryLock(0)) {
        first_ = lock_->error() != QLockFile::LockFailedError;
        lock_.reset();
        return;
    }
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, &SingleInstance::takeRequests);
    watcher_.addPath(folder);
    // One made before the watch began (a start at the same moment, or a dead program's) is
    // taken now: the window is about to show anyway.
    takeRequests();
}

SingleInstance::~SingleInstance() = default;

void SingleInstance::takeRequests() {
    if (QFile::exists(requestPath_) && QFile::remove(requestPath_)) emit showRequested();
}

bool SingleInstance::askRunningToShow(int waitMs) const {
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

void SingleInstance::showOnLaterStarts(QWidget* window) {
    connect(this, &SingleInstance::showRequested, window, [window] {
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
        window->show();
        window->raise();
        window->activateWindow();
    });
}

}  // namespace orvanta
