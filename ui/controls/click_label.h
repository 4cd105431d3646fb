#pragma once

#include <QLabel>

// A label that can be clicked, as the window's link labels and banner are. Assistive technology
// sees it as a link whose press action does what a click does. As on Windows, the second press of
// a double click is a double click, not a click of its own: the link opens once.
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

private:
    bool pressed_ = false;
};
