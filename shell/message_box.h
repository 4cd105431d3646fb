#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace orvanta {

// Every message the program shows goes through here: a modal box captioned with the
// application title, the text and an OK button. Tests put a handler in its place to capture
// the texts instead of blocking.
void ShowMessage(const QString& text);

using MessageHandler = std::function<void(const QString& text)>;
// Returns the handler that was in place; an empty handler restores the real box.
MessageHandler SetMessageHandler(MessageHandler handler);

}  // namespace orvanta
