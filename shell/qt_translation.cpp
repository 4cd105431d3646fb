/*
 * Loads one translation into an object that outlives the call, stopping at the first folder where
 * loading succeeds.
 */
#include "shell/qt_translation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace orvanta {

QString InstallQtTranslation() {
    static QTranslator translator;  // lives as long as the application uses it
    const QString name = QStringLiteral("qtbase_zh_CN");
    for (const QString& folder : {QStringLiteral(":/translations"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)}) {
        if (translator.load(name, folder)) {
            // Qt keeps only this pointer, so a non-static translator would be gone on return.
            QCoreApplication::installTranslator(&translator);
            return translator.filePath();
        }
    }
    return {};
}

}  // namespace orvanta
