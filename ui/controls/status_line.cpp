/*
 * Gives the status line and its panels their accessible interfaces and reports each new message.
 * The constructors install one shared factory, which Qt asks for an interface by class name. A
 * panel's interface keeps no copy of the text: name, character count and ranges are read from the
 * label at each call. So showMessage sets the label first, and only then sends the events that
 * make a screen reader look.
 */
#include "ui/controls/status_line.h"

#include <QAccessibleWidget>

#include "ui/controls/announcement.h"

namespace {

class StatusLineAccessible : public QAccessibleWidget {
public:
    explicit StatusLineAccessible(StatusLine* line) : QAccessibleWidget(line, QAccessible::StatusBar) {}
};

// A panel read as its shown text, through its name and its text, which text-change events carry.
class StatusPanelAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit StatusPanelAccessible(StatusPanel* panel) : QAccessibleWidget(panel) {}

    // The cast picks out the text base of this object: with two bases its address can differ from
    // that of the object, and a void pointer carries no type to correct it later.
    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }
    // An accessible name set on the panel wins; the shown text stands in only while that name is
    // empty.
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty()) return shown();
        return QAccessibleWidget::text(t);
    }
    QAccessible::Role role() const override {
        return static_cast<const StatusPanel*>(widget())->announced() ? QAccessible::Notification : QAccessible::StaticText;
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = true;
        return s;
    }

    // Text: read-only, no caret, no selection.
    QString text(int startOffset, int endOffset) const override {
        const QString all = shown();
        // Offsets outside the text give an empty string, but an end past it is cut: of "abc", 1 to
        // 9 gives "bc" and 4 to 9 nothing.
        if (startOffset < 0 || endOffset < startOffset || startOffset > all.size()) return {};
        return all.mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(shown().size()); }
    void selection(int, int* startOffset, int* endOffset) const override { *startOffset = *endOffset = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = offset;
        return {};
    }

private:
    QString shown() const { return static_cast<const StatusPanel*>(widget())->text(); }
};

// Null tells Qt that this factory has nothing for the object, and Qt goes on looking.
QAccessibleInterface* statusLineAccessible(const QString& className, QObject* object) {
    if (!object || !object->isWidgetType()) return nullptr;
    if (className == QLatin1String("StatusLine")) return new StatusLineAccessible(static_cast<StatusLine*>(object));
    if (className == QLatin1String("StatusPanel")) return new StatusPanelAccessible(static_cast<StatusPanel*>(object));
    return nullptr;
}

}  // namespace

// Qt keeps one entry per factory, however often it is installed.
StatusLine::StatusLine(QWidget* parent) : QFrame(parent) { QAccessible::installFactory(statusLineAccessible); }

StatusPanel::StatusPanel(QWidget* parent) : QLabel(parent) { QAccessible::installFactory(statusLineAccessible); }

void StatusPanel::showMessage(const QString& message) {
    // Read before setText replaces it, since the update event carries both old and new text.
    const QString before = text();
    setText(message);  // a changed text also renames the panel for assistive technology
    if (!QAccessible::isActive()) return;
    // Position 0 with both full texts reports the whole text as replaced. The event can live on
    // the stack, as updateAccessibility does not take ownership of it.
    QAccessibleTextUpdateEvent changed(this, 0, before, message);
    QAccessible::updateAccessibility(&changed);
    // Away from the focus a text change is not spoken: the message is announced as well.
    if (announced_) Announce(this, message);
}
