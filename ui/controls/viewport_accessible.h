#pragma once

class QAccessibleInterface;
class QObject;
class QString;

// A scroll area's viewport (the reader pane's page) hands the keyboard focus on to the area: Qt
// tells it focused along with the area, and a screen reader then finds two elements with the
// focus. It is told focused never; otherwise as Qt tells any widget.
QAccessibleInterface* ViewportAccessible(const QString& className, QObject* object);
