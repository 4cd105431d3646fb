// A running program's instance lock, held by a process of its own for the lifecycle tests:
//   instance_lock_holder FOLDER [--answer]
// Takes the lock in FOLDER, prints "first" or "later" and its process id, then holds the lock
// until its standard input ends. With --answer it runs an event loop, as the program does, and
// takes a later start's request to show its window, printing "shown" for each.
#include <QCoreApplication>
#include <QMetaObject>
#include <QString>
#include <cstdio>
#include <cstring>
#include <thread>

#include "shell/single_instance.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const bool answer = argc == 3 && std::strcmp(argv[2], "--answer") == 0;
    if (argc != 2 && !answer) return 2;
    orvanta::SingleInstance instance(QString::fromLocal8Bit(argv[1]));
    std::printf("%s %lld\n", instance.isFirst() ? "first" : "later", static_cast<long long>(QCoreApplication::applicationPid()));
    std::fflush(stdout);
    if (!answer) {
        while (std::getchar() != EOF) {
        }
        return 0;
    }
    QObject::connect(&instance, &orvanta::SingleInstance::showRequested, [] {
        std::printf("shown\n");
        std::fflush(stdout);
    });
    std::thread input([&app] {
        while (std::getchar() != EOF) {
        }
        QMetaObject::invokeMethod(&app, &QCoreApplication::quit, Qt::QueuedConnection);
    });
    const int status = app.exec();
    input.join();
    return status;
}
