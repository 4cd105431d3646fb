#include "window_test_support.h"

#include <QDir>
#include <QFile>
#include <QResource>
#include <QStandardPaths>
#include <cstdio>
#include <unistd.h>

MessageCapture::MessageCapture() {
    previous_ = orvanta::SetMessageHandler([this](const QString& text) { messages << text; });
}

MessageCapture::~MessageCapture() { orvanta::SetMessageHandler(previous_); }

TestDataFolder::TestDataFolder() { qputenv("XDG_DATA_HOME", dir_.path().toUtf8()); }

QString TestDataFolder::appFolder() const { return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation); }

void TestDataFolder::blockWithFile() {
    QFile blocker(dir_.path() + "/blocker");
    blocker.open(QIODevice::WriteOnly);
    blocker.write("not a folder");
    blocker.close();
    qputenv("XDG_DATA_HOME", (dir_.path() + "/blocker/data").toUtf8());
}

StandardErrorCapture::StandardErrorCapture() {
    file_.open();
    std::fflush(stderr);
    saved_ = dup(2);
    dup2(file_.handle(), 2);
}

StandardErrorCapture::~StandardErrorCapture() {
    std::fflush(stderr);
    dup2(saved_, 2);
    close(saved_);
}

QString StandardErrorCapture::text() {
    std::fflush(stderr);
    file_.seek(0);
    return QString::fromUtf8(file_.readAll());
}

QString statusText(QWidget* form) { return child<QLabel>(form, "StatusPanel0")->text(); }

QByteArray collectionBytes() {
    QFile f(":/MDB/_");
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}
