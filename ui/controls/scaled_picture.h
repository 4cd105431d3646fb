#pragma once

#include <QObject>
#include <QPixmap>
#include <QString>

class QLabel;

// A label's picture drawn for the screen it is on. The picture is made at its design size and at
// two and three times that ("banner.jpg", "banner@2x.jpg", "banner@3x.jpg"); the label shows the
// one made for the screen's scale, or at a scale between (125 %, 150 %) the largest brought to
// exactly the pixels the screen gives it, so a scaled window shows it as sharp as its text. Chosen
// again whenever the scale changes.
class ScaledPicture : public QObject {
    Q_OBJECT
public:
    // Follows the label's scale from now on; the label's own picture is replaced.
    ScaledPicture(QLabel* label, const QString& path);

    // The picture at `path` (its design size in the window's units) for a screen with this many
    // pixels to a unit.
    static QPixmap forScale(const QString& path, qreal devicePixelRatio);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void show(qreal devicePixelRatio);

    QLabel* label_;
    QString path_;
    qreal shownFor_ = 0;  // the scale the label's picture was made for
};
