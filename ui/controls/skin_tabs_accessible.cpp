#include "ui/controls/skin_tabs_accessible.h"

#include <QAccessibleActionInterface>
#include <QAccessibleWidget>
#include <QApplication>
#include <QHash>
#include <QPointer>
#include <QStackedWidget>
#include <QString>
#include <QTabWidget>

#include "ui/controls/skin_controls.h"

namespace {

class TabAccessible;

QString tabName(const QTabBar* bar, int index) {
    const QString name = bar->accessibleTabName(index);
    return name.isEmpty() ? QString(bar->tabText(index)).remove(QLatin1Char('&')) : name;
}

// What a tab's page says, heard as the tab is reached: the page's own accessible description
// (the about page's texts, which no key reaches), else the tab's tool tip.
QString tabDescription(const QTabBar* bar, int index) {
    if (const auto* tabs = qobject_cast<const QTabWidget*>(bar->parentWidget()))
        if (const QWidget* page = tabs->widget(index); page && !page->accessibleDescription().isEmpty())
            return page->accessibleDescription();
    return bar->tabToolTip(index);
}

// The tab bar: a page tab list whose children are its tabs, made once each and kept while the bar
// lives, as Qt keeps its own.
class TabBarAccessible : public QAccessibleWidget {
public:
    explicit TabBarAccessible(SkinTabBar* bar) : QAccessibleWidget(bar, QAccessible::PageTabList) {}
    ~TabBarAccessible() override {
        for (QAccessible::Id id : std::as_const(tabs_)) QAccessible::deleteAccessibleInterface(id);
    }

    SkinTabBar* bar() const { return static_cast<SkinTabBar*>(widget()); }

    int childCount() const override { return bar()->count(); }
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* focusChild() const override {
        return bar()->hasFocus() && bar()->currentIndex() >= 0 ? child(bar()->currentIndex()) : nullptr;
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.focused = false;  // its current tab has the focus
        return s;
    }
    // Named by its current tab, so a reader that hears the focus come to the bar names the page.
    QString text(QAccessible::Text type) const override {
        if (type != QAccessible::Name) return QAccessibleWidget::text(type);
        return bar()->currentIndex() < 0 ? QString() : tabName(bar(), bar()->currentIndex());
    }

private:
    mutable QHash<int, QAccessible::Id> tabs_;
};

class TabAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    TabAccessible(SkinTabBar* bar, int index) : bar_(bar), index_(index) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }
    bool isValid() const override { return bar_ && index_ < bar_->count(); }
    QObject* object() const override { return nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(bar_.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::PageTab; }
    QString text(QAccessible::Text type) const override {
        if (!isValid()) return {};
        switch (type) {
            case QAccessible::Name:
                return tabName(bar_, index_);
            case QAccessible::Description:
                return tabDescription(bar_, index_);
            default:
                return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!isValid()) return {};
        const QRect tab = bar_->tabRect(index_);
        return QRect(bar_->mapToGlobal(tab.topLeft()), tab.size());
    }
    QAccessible::State state() const override {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        const bool current = index_ == bar_->currentIndex();
        s.focusable = bar_->focusPolicy() != Qt::NoFocus;
        s.focused = current && bar_->hasFocus();
        s.selectable = true;
        s.selected = current;
        s.disabled = !bar_->isTabEnabled(index_);
        s.invisible = !bar_->isVisible() || !bar_->isTabVisible(index_);
        return s;
    }

    // Pressed, it shows its page, as a click on it does.
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override {
        if (isValid() && name == pressAction()) bar_->setCurrentIndex(index_);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<SkinTabBar> bar_;
    int index_;
};

QAccessibleInterface* TabBarAccessible::child(int index) const {
    if (index < 0 || index >= bar()->count()) return nullptr;
    auto known = tabs_.constFind(index);
    if (known != tabs_.constEnd()) return QAccessible::accessibleInterface(*known);
    auto* tab = new TabAccessible(bar(), index);
    tabs_.insert(index, QAccessible::registerAccessibleInterface(tab));
    return tab;
}

int TabBarAccessible::indexOfChild(const QAccessibleInterface* child) const {
    if (!child || child->role() != QAccessible::PageTab || child->parent() != this) return -1;
    for (auto it = tabs_.constBegin(); it != tabs_.constEnd(); ++it)
        if (QAccessible::accessibleInterface(it.value()) == child) return it.key();
    return -1;
}

// The page control: its pages and its tab bar are its children, without the stack of pages
// between (a "layered pane" a screen reader names each time the focus enters a page). It hands
// the keyboard focus on to its tab bar, so it is told focused only where it holds it itself.
class TabWidgetAccessible : public QAccessibleWidget {
public:
    explicit TabWidgetAccessible(SkinTabWidget* tabs) : QAccessibleWidget(tabs) {}

    SkinTabWidget* tabs() const { return static_cast<SkinTabWidget*>(widget()); }

    int childCount() const override { return tabs()->count() + 1; }
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index > tabs()->count()) return nullptr;
        return QAccessible::queryAccessibleInterface(index < tabs()->count() ? tabs()->widget(index)
                                                                             : static_cast<QWidget*>(tabs()->tabBar()));
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (!child) return -1;
        if (child->object() == tabs()->tabBar()) return tabs()->count();
        auto* page = qobject_cast<QWidget*>(child->object());
        return page ? tabs()->indexOf(page) : -1;
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.focused = QApplication::focusWidget() == widget();
        return s;
    }
};

// A page of the page control, whose parent is the page control itself.
class PageAccessible : public QAccessibleWidget {
public:
    PageAccessible(QWidget* page, SkinTabWidget* tabs) : QAccessibleWidget(page), tabs_(tabs) {}
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(tabs_.data()); }

private:
    QPointer<SkinTabWidget> tabs_;
};

SkinTabWidget* pageControlOf(QObject* page) {
    QObject* stack = page->parent();
    return stack && qobject_cast<QStackedWidget*>(stack) ? qobject_cast<SkinTabWidget*>(stack->parent()) : nullptr;
}

}  // namespace

QAccessibleInterface* SkinTabsAccessible(const QString& className, QObject* object) {
    if (!object || !object->isWidgetType()) return nullptr;
    if (className == QLatin1String("SkinTabBar")) return new TabBarAccessible(static_cast<SkinTabBar*>(object));
    if (className == QLatin1String("SkinTabWidget")) return new TabWidgetAccessible(static_cast<SkinTabWidget*>(object));
    if (className == QLatin1String("QWidget"))
        if (SkinTabWidget* tabs = pageControlOf(object)) return new PageAccessible(static_cast<QWidget*>(object), tabs);
    return nullptr;
}
