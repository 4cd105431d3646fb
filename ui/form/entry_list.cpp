// The list of entries: Refresh shows them all, Search the ones whose title holds a keyword.
#include "shell/message_box.h"
#include "store/entry_statements.h"
#include "ui/text_conversion.h"
#include "ui/form/unit1.h"

void TForm1::ReopenQuery(const std::u16string& statement, const std::optional<std::u16string>& parameter) {
    ADOQuery1.Close();
    ADOQuery1.ClearSql();
    ADOQuery1.AddSql(statement);
    if (parameter) ADOQuery1.SetParameter(*parameter);
    ADOQuery1.Open();
}

// Every open builds one column per field; only the title stays in view.
void TForm1::ShowTitleColumnOnly() {
    DBGrid1->setColumnHidden(0, true);
    DBGrid1->setColumnHidden(2, true);
    DBGrid1->setColumnWidth(1, 300);
}

void TForm1::SetStatusText(const QString& text) { StatusPanel0->showMessage(text); }

void TForm1::Button_RefreshClick() {
    ReopenQuery(orvanta::store::kListRefresh);
    ShowTitleColumnOnly();
    SetStatusText("共" + QString::number(ADOQuery1.RecordCount()) + "条信息");
}

void TForm1::Button_SearchClick() {
    const QString keyword = searchkeyword->text();
    if (keyword.isEmpty()) {
        orvanta::ShowMessage(QStringLiteral("请输入搜索关键词！"));
        return;
    }
    // The keyword travels as a bound value: whatever it holds cannot change the statement.
    ReopenQuery(orvanta::store::kTitleSearch, u"%" + toU16(keyword) + u"%");
    SetStatusText("关于" + keyword + "的信息,共搜索到" + QString::number(ADOQuery1.RecordCount()) + "条");
    if (ADOQuery1.Eof()) {
        orvanta::ShowMessage(QStringLiteral("对不起没有找到相关信息！请重新输入关键词"));
        ReopenQuery(orvanta::store::kAllEntries);
    }
    ShowTitleColumnOnly();
}

// A click or double click anywhere in the box clears it, ready for a new keyword.
void TForm1::searchkeywordClick() { searchkeyword->clear(); }

void TForm1::searchkeywordDblClick() { searchkeyword->clear(); }
