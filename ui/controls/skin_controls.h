#pragma once

#include <QColor>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

class QPaintEvent;

// The skin's buttons, edits, group boxes and pages draw their own lines. A style sheet draws a
// border one unit wide soft across two pixels at 125 %, 150 % and 175 %; these controls draw it
// on whole device pixels (whole_pixel_line.h) in the colours the skin gives them, while the style
// sheet's border, transparent, keeps its room. Where the skin gives no colour (a control it leaves
// alone) they draw nothing of their own.

// A push button whose line takes the focus colour while it has the focus, else the hover colour
// while the pointer is on it.
class SkinButton : public QPushButton {
    Q_OBJECT
    Q_PROPERTY(QColor lineColor MEMBER lineColor_)
    Q_PROPERTY(QColor hoverLineColor MEMBER hoverLineColor_)
    Q_PROPERTY(QColor focusLineColor MEMBER focusLineColor_)
    Q_PROPERTY(int cornerRadius MEMBER cornerRadius_)  // the style sheet's border-radius
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor lineColor_, hoverLineColor_, focusLineColor_;
    int cornerRadius_ = 0;
};

// A one-line edit; with no frame it has no line.
class SkinEdit : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(QColor lineColor MEMBER lineColor_)
public:
    using QLineEdit::QLineEdit;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor lineColor_;
};

class SkinGroupBox : public QGroupBox {
    Q_OBJECT
    Q_PROPERTY(QColor lineColor MEMBER lineColor_)
    Q_PROPERTY(int cornerRadius MEMBER cornerRadius_)  // the style sheet's border-radius
public:
    using QGroupBox::QGroupBox;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor lineColor_;
    int cornerRadius_ = 0;
};

// The tabs of a SkinTabWidget, along its top. The selected tab has no lower line: it opens into
// its page.
class SkinTabBar : public QTabBar {
    Q_OBJECT
    Q_PROPERTY(QColor lineColor MEMBER lineColor_)
    Q_PROPERTY(int tabSpacing MEMBER tabSpacing_)  // the style sheet's margin-right of a tab
public:
    using QTabBar::QTabBar;

    // The rectangle a tab's lines go around: its place less the room the skin leaves after it.
    QRect tabLineRect(int index) const { return tabRect(index).adjusted(0, 0, -tabSpacing_, 0); }

protected:
    void paintEvent(QPaintEvent* event) override;
    // Qt tells assistive technology the bar has the focus; its current tab is told after it, as
    // Qt tells a tab reached with the arrow keys, so a screen reader names the tab.
    void focusInEvent(QFocusEvent* event) override;

private:
    QColor lineColor_;
    int tabSpacing_ = 0;
};

// A tab widget with SkinTabBar tabs, whose line is drawn around its pages and left open under the
// selected tab.
class SkinTabWidget : public QTabWidget {
    Q_OBJECT
    Q_PROPERTY(QColor lineColor MEMBER lineColor_)
public:
    explicit SkinTabWidget(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SkinTabBar* tabs_;
    QColor lineColor_;
};
