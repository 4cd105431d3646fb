#include "ui/controls/click_label.h"

#include <QAccessibleWidget>
#include <QMouseEvent>

namespace {

// A link with a press action, named by the label's accessible name or its text.
class ClickLabelAccessible : public QAccessibleWidget {
public:
    explicit ClickLabelAccessible(ClickLabel* label) : QAccessibleWidget(label, QAccessible::Link) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return static_cast<const ClickLabel*>(widget())->text();
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& action) override {
        if (action == pressAction()) emit static_cast<ClickLabel*>(widget())->clicked();
    }
};

QAccessibleInterface* clickLabelAccessible(const QString& className, QObject* object) {
    if (className != QLatin1String("ClickLabel") || !object || !object->isWidgetType()) return nullptr;
    return new ClickLabelAccessible(static_cast<ClickLabel*>(object));
}

}  // namespace

ClickLabel::ClickLabel(QWidget* parent) : QLabel(parent) {
    QAccessible::installFactory(clickLabelAccessible);  // Qt keeps one entry per factory
}

void ClickLabel::mousePressEvent(QMouseEvent* event) {
    pressed_ = event->button() == Qt::LeftButton;
    QLabel::mousePressEvent(event);
}

void ClickLabel::mouseReleaseEvent(QMouseEvent* event) {
    const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    QLabel::mouseReleaseEvent(event);
    if (click) emit clicked();
}

// QLabel would take it for another press, whose release would be a second click.
void ClickLabel::mouseDoubleClickEvent(QMouseEvent* event) {
    pressed_ = false;
    event->accept();
}
