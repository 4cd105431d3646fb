#pragma once

#include <QLabel>

// A label that can be clicked, as the window's link labels and banner are. Assistive technology
// sees it as a link whose press action does what a click does.
class ClickLabel : public QLabel {
    Q_OBJECT
public:
    explicit ClickLabel(QWidget* parent = nullptr);

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool pressed_ = false;
};
