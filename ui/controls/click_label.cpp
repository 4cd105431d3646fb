#include "ui/controls/click_label.h"

#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "ui/controls/whole_pixel_line.h"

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
    setFocusPolicy(Qt::TabFocus);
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

void ClickLabel::keyPressEvent(QKeyEvent* event) {
    const bool plain = !(event->modifiers() & ~Qt::KeypadModifier);
    if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        if (!event->isAutoRepeat()) emit clicked();
        return;
    }
    if (plain && event->key() == Qt::Key_Space) {
        if (!event->isAutoRepeat()) spaceDown_ = true;
        return;
    }
    QLabel::keyPressEvent(event);
}

void ClickLabel::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
        const bool click = spaceDown_;
        spaceDown_ = false;
        if (click) emit clicked();
        return;
    }
    QLabel::keyReleaseEvent(event);
}

void ClickLabel::focusOutEvent(QFocusEvent* event) {
    spaceDown_ = false;  // Space let go elsewhere opens nothing
    QLabel::focusOutEvent(event);
}

// The focus frame as Windows draws it round a focused control: dotted, in the text's colour, on
// whole pixels at every scale.
void ClickLabel::paintEvent(QPaintEvent* event) {
    QLabel::paintEvent(event);
    if (!hasFocus()) return;
    QPainter painter(this);
    const QColor ink = palette().color(foregroundRole());
    const QRect frame = rect();
    constexpr int kDot = 2;  // a unit drawn, a unit left
    for (int x = frame.left(); x <= frame.right(); x += kDot) {
        FillWholePixelLine(painter, QRect(x, frame.top(), 1, 1), ink);
        FillWholePixelLine(painter, QRect(x, frame.bottom(), 1, 1), ink);
    }
    for (int y = frame.top(); y <= frame.bottom(); y += kDot) {
        FillWholePixelLine(painter, QRect(frame.left(), y, 1, 1), ink);
        FillWholePixelLine(painter, QRect(frame.right(), y, 1, 1), ink);
    }
}
