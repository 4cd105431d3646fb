#pragma once

#include <QFileSystemWatcher>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <memory>

class QWidget;

namespace orvanta {

// One running program per user. The working copy is one file in the user's folder, which two
// running programs would write over and delete under each other; so the first start holds a lock
// there, and a later start, finding the lock held, asks the running program to bring its window
// to the front and ends without touching the working copy. The request is a file left in the
// same private folder, which the running program watches and takes away: no other user can send
// or intercept it. A lock left by a program that died is taken over.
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

    // A later start: asks the running program to show its window, waiting at most waitMs for it
    // to take the request. Returns whether it did.
    bool askRunningToShow(int waitMs = 3000) const;

    // The first start: a later start brings window to the front (restored if minimised).
    void showOnLaterStarts(QWidget* window);

signals:
    void showRequested();

private:
    void takeRequests();

    QString requestPath_;
    std::unique_ptr<QLockFile> lock_;
    QFileSystemWatcher watcher_;
    bool first_ = true;
};

}  // namespace orvanta
