#pragma once

class QString;
class QWidget;

// Tells a screen reader `text` as news, wherever the keyboard focus is: the entry the reader pane
// now shows, the answer to a search. On Windows it is a UI Automation notification raised by
// `source` (Qt turns a value change of text into one); on Linux a notification object of the
// window is shown with the text as its name, which Orca speaks, or `source` itself where it is a
// notification (the status line's count panel).
void Announce(QWidget* source, const QString& text);
