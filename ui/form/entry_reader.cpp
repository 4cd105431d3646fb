// The reader pane: the current entry as text, previous/next, the wheel over the list, copy.
#include <QClipboard>
#include <QGuiApplication>
#include <QWheelEvent>

#include "shell/message_box.h"
#include "ui/controls/announcement.h"
#include "ui/text_conversion.h"
#include "ui/form/unit1.h"

QString TForm1::FormatEntryText(const QString& title, const QString& body) {
    QString text = "\"" + title + "\"" + QStringLiteral("的解释:") + "\r\n" + body;
    // In this order, each on the result of the one before; letter case counts.
    text.replace(QStringLiteral("<br>"), QStringLiteral("\r\n"));
    text.replace(QStringLiteral("<BR>"), QStringLiteral("\r\n"));
    text.remove(u'#');
    text.remove(QStringLiteral("&nbsp;"));
    return text;
}

void TForm1::ShowCurrentEntry() {
    const QString title = toQString(ADOQuery1.FieldText(1));
    QString text = FormatEntryText(title, toQString(ADOQuery1.FieldText(2)));
    // The pane's own line break is "\n"; CR LF pairs become one break, as a Windows edit shows them.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    Memo_Info->setPlainText(text);
    Announce(Memo_Info, EntryAnnouncement(title, text));
}

// The title as the heading shows it and the body's first line (the author, in the collection
// the program ships), without the heading's quotes and "的解释:". The markup rules never reach
// across the heading's end, so the pane's text is the heading's text followed by the body's.
QString TForm1::EntryAnnouncement(const QString& title, const QString& shown) {
    QString heading = FormatEntryText(title, QString()).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const QString body = shown.mid(heading.size());
    static const qsizetype decoration = QStringLiteral("\"的解释:\n").size();
    heading = heading.mid(1, heading.size() - 1 - decoration).replace(u'\n', u' ');
    const QString firstLine = body.left(body.indexOf(u'\n')).trimmed();
    return firstLine.isEmpty() ? heading : heading + QStringLiteral("，") + firstLine;
}

// Runs after a click on a data cell has made its row current; the row indicator and the
// column titles are not cells and do not come here.
void TForm1::DBGrid1CellClick(const QModelIndex& index) {
    if (index.isValid()) ShowCurrentEntry();
}

void TForm1::Button1Click() {
    ADOQuery1.Prior();
    ShowCurrentEntry();
}

void TForm1::Button2Click() {
    ADOQuery1.Next();
    ShowCurrentEntry();
}

void TForm1::SyncGridToQuery(int row) {
    if (row < 0 || !DBGrid1->model()) return;
    const QModelIndex index = DataSource1->index(row, 1);
    DBGrid1->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    DBGrid1->scrollTo(index);
}

// The list's event handling from the end of start-up on, over every part of the list. One
// vertical wheel notch moves the current row one step (down for a negative delta) without
// showing the entry, and neither the list's nor its scroll bars' own scrolling runs. Events without a vertical delta (horizontal wheels, touchpad
// gesture phases) are not the vertical wheel message and pass on untouched.
bool TForm1::GridWindowProc(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Wheel) {
        const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
        if (delta != 0) {
            ADOQuery1.MoveBy(delta < 0 ? 1 : -1);
            return true;
        }
    }
    return FOldGridWindowProc(watched, event);
}

void TForm1::Button_CopyClick() {
    if (Memo_Info->toPlainText().isEmpty()) {
        orvanta::ShowMessage(QStringLiteral("请选择一条信息再复制！"));
        return;
    }
    Memo_Info->selectAll();
    // Plain text only: the pane's own copy would add HTML and rich-text forms of the same text.
    QGuiApplication::clipboard()->setText(Memo_Info->toPlainText());
    orvanta::ShowMessage(QStringLiteral("该信息已经拷贝到剪切板."));
}
