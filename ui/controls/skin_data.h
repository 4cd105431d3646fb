#pragma once

#include <QObject>
#include <QString>

class QWidget;

// The window's skin: a style sheet carried as a resource. It draws the control kinds it knows
// and leaves alone any control whose "tag" property is 99.
class SkinData : public QObject {
    Q_OBJECT
public:
    static constexpr int kUnskinnedTag = 99;

    explicit SkinData(QObject* parent = nullptr) : QObject(parent) {}

    // Marks the form's skinned controls and applies the style sheet to the form.
    void Apply(QWidget* form, const QString& styleSheetResource = QStringLiteral(":/skin/orvanta.qss"));
};
