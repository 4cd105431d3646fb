#pragma once

class QAccessibleInterface;
class QObject;
class QString;

// What assistive technology is told of the skinned page control's tabs: as Qt tells them (a page
// tab list named by its current tab, one page tab per page, each pressed to show its page), but
// with the keyboard focus told once. Qt tells both the bar and its current tab focused, and the
// current tab even when the focus is elsewhere; a Windows screen reader then finds the focus in
// two or three places. Here the current tab has it while the bar does, the bar never, nor the
// page control, which hands it on to the bar. The pages are the page control's children, without
// Qt's stack of pages between them.
QAccessibleInterface* SkinTabsAccessible(const QString& className, QObject* object);
