/*
 * Shows a text in a modal box, unless a replaceable handler is set, which then receives the text
 * instead.
 */
#include "message_box.h"

#include <QApplication>
#include <QMessageBox>

namespace orvanta {
namespace {

MessageHandler& handler() {
    static MessageHandler current;
    return current;
}

}  // namespace

void ShowMessage(const QString& text) {
    if (handler()) {
        handler()(text);
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, QCoreApplication::applicationName(), text, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.exec();
}

// Returns the replaced handler so the caller can restore it; an empty one brings the box back.
MessageHandler SetMessageHandler(MessageHandler next) {
    MessageHandler previous = std::move(handler());
    handler() = std::move(next);
    return previous;
}

}  // namespace orvanta
