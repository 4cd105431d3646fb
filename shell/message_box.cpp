#include "shell/message_box.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QMessageBox>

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
}

MessageHandler SetMessageHandler(MessageHandler next) {
    MessageHandler previous = std::move(handler());
    handler() = std::move(next);
    return previous;
}

}  // namespace orvanta
