#include "ui/controls/scaled_picture.h"

#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <algorithm>
#include <cmath>

namespace {

constexpr int kLargestScale = 3;

// "x/banner.jpg" at scale 2 is "x/banner@2x.jpg".
QString pathAtScale(const QString& path, int scale) {
    if (scale == 1) return path;
    const int dot = path.lastIndexOf('.');
    return path.left(dot) + QString("@%1x").arg(scale) + path.mid(dot);
}

}  // namespace

ScaledPicture::ScaledPicture(QLabel* label, const QString& path) : QObject(label), label_(label), path_(path) {
    show(label->devicePixelRatioF());
    label->installEventFilter(this);
}

QPixmap ScaledPicture::forScale(const QString& path, qreal devicePixelRatio) {
    const QPixmap design(path);
    if (design.isNull() || devicePixelRatio == 1) return design;
    const QSize pixels = (QSizeF(design.size()) * devicePixelRatio).toSize();
    // A whole scale has a picture of its own; any other is brought down from the largest, which
    // keeps the most of its edges.
    int scale = qFuzzyCompare(devicePixelRatio, std::round(devicePixelRatio)) ? int(std::round(devicePixelRatio)) : kLargestScale;
    scale = std::min(scale, kLargestScale);
    while (scale > 1 && !QFileInfo::exists(pathAtScale(path, scale))) --scale;
    QPixmap picture(pathAtScale(path, scale));
    if (picture.size() != pixels) picture = picture.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    picture.setDevicePixelRatio(devicePixelRatio);
    return picture;
}

void ScaledPicture::show(qreal devicePixelRatio) {
    shownFor_ = devicePixelRatio;
    label_->setPixmap(forScale(path_, devicePixelRatio));
}

bool ScaledPicture::eventFilter(QObject* watched, QEvent* event) {
    // The scale is known for certain only when the label is drawn on its screen; a move to
    // another screen, or a change of the screen's scale, shows here first.
    if (watched == label_ && event->type() == QEvent::Paint && label_->devicePixelRatioF() != shownFor_)
        show(label_->devicePixelRatioF());
    return QObject::eventFilter(watched, event);
}
