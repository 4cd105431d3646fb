/*
 * Lets the Qt class paint first in each paintEvent, then lays the line over the result. Buttons,
 * edits and group boxes get a closed frame; tabs and pages get separate sides, so that the
 * selected tab and its page share one outline. SkinTabWidget finds the opening with its bar's
 * tabLineRect(), the rectangle the bar draws its tabs around, so the two meet.
 */
#include "ui/controls/skin_controls.h"

#include <QAccessible>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QStyleOptionTabWidgetFrame>

#include "ui/controls/skin_tabs_accessible.h"
#include "ui/controls/whole_pixel_line.h"

namespace {

// The colour for a state the skin may give none of: then the line keeps its usual colour.
QColor orUsual(const QColor& colour, const QColor& usual) {
    return colour.isValid() ? colour : usual;
}

}  // namespace

void SkinButton::paintEvent(QPaintEvent* event) {
    QPushButton::paintEvent(event);
    QStyleOptionButton option;
    initStyleOption(&option);
    // As the style sheet orders its states: focus over hover.
    const QColor colour = option.state & QStyle::State_HasFocus    ? orUsual(focusLineColor_, lineColor_)
                          : option.state & QStyle::State_MouseOver ? orUsual(hoverLineColor_, lineColor_)
                                                                   : lineColor_;
    QPainter painter(this);
    FillWholePixelFrame(painter, rect(), cornerRadius_, colour);
}

void SkinEdit::paintEvent(QPaintEvent* event) {
    QLineEdit::paintEvent(event);
    if (!hasFrame()) return;
    QPainter painter(this);
    FillWholePixelFrame(painter, rect(), 0, lineColor_);
}

void SkinGroupBox::paintEvent(QPaintEvent* event) {
    QGroupBox::paintEvent(event);
    QStyleOptionGroupBox option;
    initStyleOption(&option);
    // The style places the frame in relation to the title, so the line follows its rectangle and
    // not rect().
    const QRect frame = style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxFrame, this);
    QPainter painter(this);
    FillWholePixelFrame(painter, frame, cornerRadius_, lineColor_);
}

void SkinTabBar::paintEvent(QPaintEvent* event) {
    QTabBar::paintEvent(event);
    if (!lineColor_.isValid()) return;
    QPainter painter(this);
    for (int index = 0; index < count(); ++index) {
        if (!isTabVisible(index)) continue;
        const QRect tab = tabLineRect(index);
        Qt::Edges sides = Qt::TopEdge | Qt::LeftEdge | Qt::RightEdge;
        if (index != currentIndex()) sides |= Qt::BottomEdge;
        FillWholePixelSides(painter, tab, sides, lineColor_);
    }
}

void SkinTabBar::focusInEvent(QFocusEvent* event) {
    QTabBar::focusInEvent(event);
    // Queued, so it runs after the present focus change is handled. By then the focus may have
    // moved on or the tabs gone, hence the checks inside; if the bar is destroyed first, Qt drops
    // the call.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!hasFocus() || currentIndex() < 0 || !QAccessible::isActive()) return;
            QAccessibleEvent focus(this, QAccessible::Focus);
            focus.setChild(currentIndex());
            QAccessible::updateAccessibility(&focus);
        },
        Qt::QueuedConnection);
}

SkinTabWidget::SkinTabWidget(QWidget* parent) : QTabWidget(parent), tabs_(new SkinTabBar(this)) {
    // Qt keeps one entry per factory.
    QAccessible::installFactory(SkinTabsAccessible);
    // Qt wants the bar set before the first tab is added.
    setTabBar(tabs_);
}

void SkinTabWidget::paintEvent(QPaintEvent* event) {
    QTabWidget::paintEvent(event);
    QStyleOptionTabWidgetFrame option;
    initStyleOption(&option);
    const QRect pages = style()->subElementRect(QStyle::SE_TabWidgetTabPane, &option, this);
    QPainter painter(this);
    FillWholePixelSides(painter, pages, Qt::BottomEdge | Qt::LeftEdge | Qt::RightEdge, lineColor_);
    // The top line, but between the selected tab's sides.
    int openFrom = pages.right() + 1, openTo = openFrom;
    // With the bar hidden or no tab selected the opening stays empty past the right edge: the
    // first piece below spans the whole width and the second has none.
    if (tabs_->isVisible() && currentIndex() >= 0) {
        const QRect tab = tabs_->tabLineRect(currentIndex()).translated(tabs_->pos());
        // The opening leaves out the tab's own side columns. For pages from 0 to 199 and a tab
        // from 10 to 59, the pieces cover 0 to 10 and 59 to 199, leaving 11 to 58 open.
        openFrom = tab.left() + 1;
        openTo = tab.right();
    }
    FillWholePixelLine(painter, QRect(pages.left(), pages.top(), openFrom - pages.left(), 1), lineColor_);
    FillWholePixelLine(painter, QRect(openTo, pages.top(), pages.right() + 1 - openTo, 1), lineColor_);
}
