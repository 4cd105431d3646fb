#pragma once

#include <QFileSystemWatcher>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <memory>

class QWidget;

namespace orvanta {

// One running program per user. The working copy is one file in the user's folder, which two
// running programs would write over and delete under each other; so the first start holds a lock
// there, and a later start, finding the lock held, asks the running program to bring its window
// to the front and ends without touching the working copy. The request is a file left in the
// same private folder, which the running program watches and takes away: no other user can send
// or intercept it. A lock left by a program that died is taken over, also where its process id
// has come back as this start's own (Wine numbers processes afresh with every session; PID
// namespaces and restarts repeat ids too), and so is one whose content cannot be read (empty,
// garbled, unreadable: a start killed while making it), which no running program holds.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // In the user's private folder (PrivateDataFolder), or in folder. Where the lock cannot be
    // had for another reason than a running program (the folder is unusable), this start counts
    // as the first, and the window's own start says what is wrong.
    SingleInstance();
    explicit SingleInstance(const QString& folder);
    ~SingleInstance() override;

    bool isFirst() const { return first_; }
    // A later start whose lock is held on another machine (a home folder shared over the
    // network): that machine's name as the lock gives it; empty otherwise.
    const QString& runningHost() const { return runningHost_; }
    QString lockPath() const;

    // A later start: asks the running program to show its window, waiting at most waitMs for it
    // to take the request. Returns whether it did. The running program is first given this
    // start's right to take the foreground, so its window really comes to the front.
    bool askRunningToShow(int waitMs = 3000) const;

    // A later start whose request went unanswered: tries the lock again, as the running program
    // may have ended meanwhile. Returns whether this start is now the first.
    bool tryAgain();

    // The first start: a later start brings window to the front (restored if minimised).
    void showOnLaterStarts(QWidget* window);

signals:
    void showRequested();

private:
    // A lock file younger than this may be one a live program has made and not yet locked.
    static constexpr qint64 kYoungestStaleLockMs = 1000;

    void tryLock();
    bool removeLockOfNoRunningProgram(bool& unusable);
    void takeRequests();

    QString folder_;
    QString requestPath_;
    std::unique_ptr<QLockFile> lock_;
    QFileSystemWatcher watcher_;
    bool first_ = true;
    qint64 runningPid_ = 0;  // the lock holder's process, as its lock file names it
    QString runningHost_;
};

// Whether this start runs the program: it is the first, or the running program ended while this
// start asked it to come forward. Otherwise the running window was brought forward, or, where
// the running program does not answer, the user is told so; this start then ends.
bool RunsThisStart(SingleInstance& instance);

// What passes this start's right to bring a window to the front to the running program with
// process id `pid`: Windows lets only the foreground process and those it allows do so (without
// it the running window only flashes in the task bar). Nothing to do elsewhere. Tests put a
// handler in its place; an empty one restores the real call. Returns the one in place.
using ForegroundGrant = std::function<void(qint64 pid)>;
ForegroundGrant SetForegroundGrant(ForegroundGrant grant);

}  // namespace orvanta
