#include "shell/message_box.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

namespace orvanta {
namespace {

MessageHandler& handler() {
    static MessageHandler current;
    return current;
}

// The box's button box hands the keyboard focus on to its button: it is told focused only where
// it holds the focus itself. Qt tells it focused along with the button, and a Windows screen
// reader then finds two elements with the focus.
class ButtonBoxAccessible : public QAccessibleWidget {
public:
    explicit ButtonBoxAccessible(QWidget* box) : QAccessibleWidget(box) {}
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.focused = QApplication::focusWidget() == widget();
        return s;
    }
};

QAccessibleInterface* buttonBoxAccessible(const QString& className, QObject* object) {
    if (className != QLatin1String("QDialogButtonBox") || !object || !object->isWidgetType()) return nullptr;
    return new ButtonBoxAccessible(static_cast<QWidget*>(object));
}

#ifdef Q_OS_WIN
// The element that has the keyboard focus: the focused control, or the part of it that says it
// has it (the list's current cell, the bar's current tab).
QAccessibleInterface* focusedElement() {
    QWidget* focus = QApplication::focusWidget();
    QAccessibleInterface* control = focus ? QAccessible::queryAccessibleInterface(focus) : nullptr;
    if (!control) return nullptr;
    for (int i = 0; i < control->childCount(); ++i)
        if (QAccessibleInterface* part = control->child(i); part && part->state().focused) return part;
    return control;
}

// As the box closes Windows gives the focus back to the main window and tells UI Automation the
// window has it, after the control the focus went back to has told it: a screen reader then reads
// the window's title, not the control the user is on. Once the window is active again, and Windows
// has told its own, the control tells it once more.
class TellFocusWhenActive : public QObject {
public:
    explicit TellFocusWhenActive(QWidget* window) : QObject(window) {
        if (QApplication::activeWindow() == window) {
            tellAfterWindows();  // given back before the box's loop ended
        } else {
            window->installEventFilter(this);
            QTimer::singleShot(kGiveUpMs, this, &QObject::deleteLater);  // a window never activated again
        }
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::WindowActivate) {
            watched->removeEventFilter(this);
            tellAfterWindows();
        }
        return false;
    }

private:
    void tellAfterWindows() {
        QTimer::singleShot(kAfterWindowsMs, this, [this] {
            if (QAccessible::isActive())
                if (QAccessibleInterface* focused = focusedElement()) {
                    QAccessibleEvent told(focused, QAccessible::Focus);
                    QAccessible::updateAccessibility(&told);
                }
            deleteLater();
        });
    }

    static constexpr int kAfterWindowsMs = 150;
    static constexpr int kGiveUpMs = 3000;
};
#endif

}  // namespace

void ShowMessage(const QString& text) {
    if (handler()) {
        handler()(text);
        return;
    }
    // Every box, also one shown before the window exists (a later start's), keeps to the rule.
    QAccessible::installFactory(buttonBoxAccessible);  // Qt keeps one entry per factory
    QMessageBox box(QMessageBox::NoIcon, QCoreApplication::applicationName(), text, QMessageBox::Ok,
                    QApplication::activeWindow());
    // The text is shown as it is: an exception's message may hold "<" or "&".
    box.setTextFormat(Qt::PlainText);
    box.exec();
#ifdef Q_OS_WIN
    if (QWidget* window = box.parentWidget() ? box.parentWidget()->window() : nullptr) new TellFocusWhenActive(window);
#endif
}

MessageHandler SetMessageHandler(MessageHandler next) {
    MessageHandler previous = std::move(handler());
    handler() = std::move(next);
    return previous;
}

}  // namespace orvanta
