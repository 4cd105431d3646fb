#include "shell/message_box.h"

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
