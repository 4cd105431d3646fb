#pragma once

#include <QLabel>
#include <QStringList>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QtTest>
#include <memory>

#include "shell/message_box.h"
#include "shell/orvanta_application.h"
#include "ui/form/unit1.h"

// Captures what would go into message boxes, so no test ever blocks on one.
class MessageCapture {
public:
    MessageCapture();
    ~MessageCapture();
    QStringList messages;

private:
    orvanta::MessageHandler previous_;
};

// A private data folder for one test: the working copy goes here, not into the user's folder.
class TestDataFolder {
public:
    TestDataFolder();
    // The folder the window puts its working copy in, as the program computes it.
    QString appFolder() const;
    QString workingCopy() const { return appFolder() + "/_.dll"; }
    // Points the data folder at something that cannot be a folder.
    void blockWithFile();

private:
    QTemporaryDir dir_;
};

template <typename T>
T* child(QWidget* form, const char* name) {
    T* w = form->findChild<T*>(QString::fromLatin1(name));
    if (!w) qFatal("no control %s", name);
    return w;
}

// Takes what the program writes to standard error while it lives.
class StandardErrorCapture {
public:
    StandardErrorCapture();
    ~StandardErrorCapture();
    QString text();

private:
    QTemporaryFile file_;
    int saved_ = -1;
};

QString statusText(QWidget* form);

// Qt Test's main, with the program's own application object, so exceptions in handlers reach
// the same default handler as in the program.
#define ORVANTA_WINDOW_TEST_MAIN(TestClass)                            \
    int main(int argc, char** argv) {                                  \
        qputenv("QT_QPA_PLATFORM", "offscreen");                       \
        orvanta::OrvantaApplication app(argc, argv);                   \
        TestClass test;                                                \
        return QTest::qExec(&test, argc, argv);                        \
    }
