#pragma once

#include <QFrame>
#include <QLabel>

// The status line at the foot of the window. Assistive technology finds it as a status bar, so
// a screen reader's "read the status bar" command reads its panels.
class StatusLine : public QFrame {
    Q_OBJECT
public:
    explicit StatusLine(QWidget* parent = nullptr);
};

// One panel of the status line. A screen reader reads what it shows; what the panel is (its
// accessible description) is said after. A panel marked "announced" is a notification: each
// message shown in it is spoken as it comes, so the answer to a search is heard.
class StatusPanel : public QLabel {
    Q_OBJECT
    Q_PROPERTY(bool announced READ announced WRITE setAnnounced)
public:
    explicit StatusPanel(QWidget* parent = nullptr);

    bool announced() const { return announced_; }
    void setAnnounced(bool announced) { announced_ = announced; }
    // Shows the text and tells assistive technology, also when it equals the text shown before:
    // the user asked again and waits for the answer.
    void showMessage(const QString& text);

private:
    bool announced_ = false;
};
