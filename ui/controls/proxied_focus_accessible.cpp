/*
 * A factory of accessible interfaces that differ from Qt's own in the focused flag alone; null
 * leaves an object to Qt's other factories.
 */
#include "ui/controls/proxied_focus_accessible.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QString>
#include <QWidget>

namespace {

class ProxiedFocus : public QAccessibleWidget {
public:
    explicit ProxiedFocus(QWidget* container) : QAccessibleWidget(container) {}
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        // hasFocus() would follow the focus proxy and be true for the container too.
        s.focused = QApplication::focusWidget() == widget();
        return s;
    }
};

}  // namespace

QAccessibleInterface* ProxiedFocusAccessible(const QString& className, QObject* object) {
    if (!object || !object->isWidgetType()) return nullptr;
    if (className == QLatin1String("SkinTabWidget") || className == QLatin1String("QDialogButtonBox"))
        return new ProxiedFocus(static_cast<QWidget*>(object));
    return nullptr;
}
