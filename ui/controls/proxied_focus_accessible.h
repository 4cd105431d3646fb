#pragma once

class QAccessibleInterface;
class QObject;
class QString;

// Containers that hand the keyboard focus on to a control inside them (the page control to its
// tab bar, a message box's button box to its button) are told as focused only where they hold it
// themselves: Qt tells them focused along with the control that has it, and a Windows screen
// reader then finds two elements with the focus. Otherwise as Qt tells any widget.
QAccessibleInterface* ProxiedFocusAccessible(const QString& className, QObject* object);
