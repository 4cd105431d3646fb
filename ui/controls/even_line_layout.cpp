#include "ui/controls/even_line_layout.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QtMath>

namespace {

// A line of the face alone, as the plain text layout lays out and spaces its lines: the space a
// line takes in its block, and the whole line's height and ascent.
struct Pitch {
    qreal step = 0;
    qreal height = 0;
    qreal ascent = 0;
};

Pitch pitchOf(const QFont& font) {
    QTextLayout layout(QStringLiteral("国"), font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLeadingIncluded(true);
    line.setLineWidth(1e6);
    layout.endLayout();
    Pitch pitch{line.height(), line.height(), line.ascent()};
    if (line.leading() < 0) pitch.step += qCeil(line.leading());
    return pitch;
}

}  // namespace

EvenLineLayout::EvenLineLayout(QTextDocument* document) : QPlainTextDocumentLayout(document) {}

QRectF EvenLineLayout::blockBoundingRect(const QTextBlock& block) const {
    QRectF rect = QPlainTextDocumentLayout::blockBoundingRect(block);  // lays the block out if needed
    if (!block.isValid() || !block.isVisible()) return rect;
    QTextLayout* layout = block.layout();
    const int lines = layout->lineCount();
    const Pitch pitch = pitchOf(document()->defaultFont());
    bool taller = false;
    for (int i = 0; i < lines && !taller; ++i) taller = layout->lineAt(i).ascent() > pitch.ascent + 0.01 ||
                                                        layout->lineAt(i).height() > pitch.height + 0.01;
    if (!taller) return rect;
    // Each line where a line of the face alone would be, its baseline where that line's is.
    for (int i = 0; i < lines; ++i) {
        QTextLine line = layout->lineAt(i);
        line.setPosition(QPointF(line.position().x(), i * pitch.step + pitch.ascent - line.ascent()));
    }
    const qreal margin = block.next().isValid() ? 0 : document()->documentMargin();
    rect.setTop(0);
    rect.setHeight((lines - 1) * pitch.step + pitch.height + margin);
    return rect;
}

void KeepLinesEven(QPlainTextEdit* pane) {
    auto* text = new QTextDocument(pane);
    auto* lines = new EvenLineLayout(text);
    lines->setPaintDevice(pane->viewport());  // as the pane's own document has it
    text->setDocumentLayout(lines);
    text->setDefaultFont(pane->font());
    text->setDocumentMargin(pane->document()->documentMargin());
    pane->setDocument(text);
}
