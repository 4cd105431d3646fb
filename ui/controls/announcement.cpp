#include "ui/controls/announcement.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QString>
#include <QWidget>

namespace {

// A window's notification, never shown (a screen reader is told it is shown each time it has news)
// and named by what was last announced. It is one of the window's accessible children: a screen
// reader passes over an object its parent does not list.
class Notification : public QWidget {
    Q_OBJECT
public:
    explicit Notification(QWidget* window) : QWidget(window) {
        setObjectName(QStringLiteral("announcement"));
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        QAccessible::installFactory(accessible);  // Qt keeps one entry per factory
    }
    QString told;

private:
    static QAccessibleInterface* accessible(const QString& className, QObject* object);
};

class NotificationAccessible : public QAccessibleWidget {
public:
    explicit NotificationAccessible(Notification* n) : QAccessibleWidget(n, QAccessible::Notification) {}
    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Name ? static_cast<const Notification*>(widget())->told : QString();
    }
};

QAccessibleInterface* Notification::accessible(const QString& className, QObject* object) {
    if (className != QLatin1String("Notification") || !object || !object->isWidgetType()) return nullptr;
    return new NotificationAccessible(static_cast<Notification*>(object));
}

[[maybe_unused]] Notification* notificationOf(QWidget* window) {
    auto* found = window->findChild<Notification*>(QString(), Qt::FindDirectChildrenOnly);
    return found ? found : new Notification(window);
}

}  // namespace

void Announce(QWidget* source, const QString& text) {
    if (!source || text.isEmpty() || !QAccessible::isActive()) return;
#ifdef Q_OS_WIN
    QAccessibleValueChangeEvent told(source, text);
    QAccessible::updateAccessibility(&told);
#else
    QAccessibleInterface* own = QAccessible::queryAccessibleInterface(source);
    if (own && own->role() == QAccessible::Notification) {
        QAccessibleEvent shown(source, QAccessible::ObjectShow);
        QAccessible::updateAccessibility(&shown);
        return;
    }
    Notification* notification = notificationOf(source->window());
    notification->told = text;
    QAccessibleEvent renamed(notification, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&renamed);
    QAccessibleEvent shown(notification, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
#endif
}

#include "announcement.moc"
