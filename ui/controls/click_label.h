#pragma once

#include <QLabel>

// A label that can be clicked, as the window's link labels and banner are. Assistive technology
// sees it as a link whose press action does what a click does. As on Windows, the second press of
// a double click is a double click, not a click of its own: the link opens once.
// It is reached with Tab (never by a click, which opens it) and shows a dotted focus frame then;
// Enter opens it as it goes down and Space as it comes up, once a press however long it is held.
class ClickLabel : public QLabel {
    Q_OBJECT
public:
    explicit ClickLabel(QWidget* parent = nullptr);

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool pressed_ = false;
    bool spaceDown_ = false;
};
