/*
 * Supplies the accessible interface for a scroll area's viewport, with the focused flag cleared
 * from the state Qt works out. For other objects the factory returns null, and Qt goes on looking.
 */
#include "ui/controls/viewport_accessible.h"

#include <QAbstractScrollArea>
#include <QAccessibleWidget>
#include <QString>
#include <QWidget>

namespace {

class Viewport : public QAccessibleWidget {
public:
    explicit Viewport(QWidget* viewport) : QAccessibleWidget(viewport) {}
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.focused = false;
        return s;
    }
};

}  // namespace

QAccessibleInterface* ViewportAccessible(const QString& className, QObject* object) {
    if (className != QLatin1String("QWidget") || !object || !object->isWidgetType()) return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    // Having a scroll area as parent is not enough: its corner widget has one too.
    const auto* area = qobject_cast<QAbstractScrollArea*>(widget->parentWidget());
    return area && area->viewport() == widget ? new Viewport(widget) : nullptr;
}
