#pragma once

#include <QPlainTextDocumentLayout>

class QPlainTextEdit;
class QTextDocument;

// The reader pane's lines one pitch apart, the pitch of the pane's own face: a character that face
// lacks is drawn with another (on Linux Noto Serif CJK, for the five characters of the collection
// the Song face lacks), whose taller line would spread the lines round it (24 to 25 pixels where
// the rest are 21). Such a line keeps the pitch, its text on the baseline the pane's face gives it.
class EvenLineLayout : public QPlainTextDocumentLayout {
    Q_OBJECT
public:
    explicit EvenLineLayout(QTextDocument* document);

    QRectF blockBoundingRect(const QTextBlock& block) const override;
};

// Gives `pane` a document laid out so, with the font and margin its own had.
void KeepLinesEven(QPlainTextEdit* pane);
