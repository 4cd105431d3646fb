// A running program's instance lock, held by a process of its own for the lifecycle tests:
//   instance_lock_holder FOLDER
// Takes the lock in FOLDER, prints "first" or "later" and its process id, then holds the lock
// until its standard input ends.
#include <QCoreApplication>
#include <QString>
#include <cstdio>

#include "shell/single_instance.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) return 2;
    orvanta::SingleInstance instance(QString::fromLocal8Bit(argv[1]));
    std::printf("%s %lld\n", instance.isFirst() ? "first" : "later", static_cast<long long>(QCoreApplication::applicationPid()));
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
    return 0;
}
