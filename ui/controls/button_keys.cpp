/*
 * Turns Enter into click() through an event filter, which the button owns and which sees each key
 * before the button does.
 */
#include "ui/controls/button_keys.h"

#include <QAbstractButton>
#include <QEvent>
#include <QKeyEvent>
#include <QObject>

namespace {

class EnterPresses : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // The keypad's Enter carries KeypadModifier, so that one modifier is allowed; Ctrl+Enter
        // goes on to the button.
        if (!enter || (key->modifiers() & ~Qt::KeypadModifier)) return QObject::eventFilter(watched, event);
        auto* button = static_cast<QAbstractButton*>(watched);
        if (button->isEnabled()) button->click();
        // Consumed even where the button is disabled.
        return true;
    }
};

}  // namespace

void PressOnEnter(QAbstractButton* button) { button->installEventFilter(new EnterPresses(button)); }
