#include "ui/controls/skin_data.h"

#include <QFile>
#include <QWidget>

namespace {

// The kinds the skin draws: menus, tool bars, combo and check boxes, radio buttons, progress
// and scroll bars, edits, buttons, spin controls, panels, group boxes, status bars, tabs and
// track bars. Panels are plain frames only: labels and views are frames too, and stay as they are.
bool isSkinnedKind(const QWidget* w) {
    static const char* const kinds[] = {"QMenuBar",    "QMenu",       "QToolBar",     "QComboBox",  "QCheckBox",
                                        "QRadioButton", "QProgressBar", "QScrollBar", "QLineEdit",  "QPlainTextEdit",
                                        "QAbstractButton", "QAbstractSpinBox", "QGroupBox", "QStatusBar", "QTabWidget",
                                        "QTabBar",     "QSlider"};
    for (const char* kind : kinds)
        if (w->inherits(kind)) return true;
    return qstrcmp(w->metaObject()->className(), "QFrame") == 0;
}

}  // namespace

void SkinData::Apply(QWidget* form, const QString& styleSheetResource) {
    QList<QWidget*> widgets = form->findChildren<QWidget*>();
    for (QWidget* w : widgets) {
        const bool skinned = isSkinnedKind(w) && w->property("tag").toInt() != kUnskinnedTag;
        w->setProperty("skinned", skinned);
    }
    QFile sheet(styleSheetResource);
    if (sheet.open(QIODevice::ReadOnly)) form->setStyleSheet(QString::fromUtf8(sheet.readAll()));
}
