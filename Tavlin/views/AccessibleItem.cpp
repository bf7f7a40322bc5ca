#include "AccessibleItem.h"

#include <QAccessible>
#include <QQuickItem>

#include <QtQuick/private/qaccessiblequickitem_p.h>
#include <QtQuick/private/qquickitem_p.h>

namespace tavlin {

namespace {

class Item final : public QAccessibleQuickItem {
public:
    explicit Item(QQuickItem* item)
        : QAccessibleQuickItem(item)
    {
        // A screen reader hears the change as it does any other of a state.
        enabled_ = QObject::connect(item, &QQuickItem::enabledChanged, item, [item] {
            QAccessible::State changed;
            changed.disabled = true;
            QAccessibleStateChangeEvent event(item, changed);
            QAccessible::updateAccessibility(&event);
        });
    }
    ~Item() override { QObject::disconnect(enabled_); }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleQuickItem::state();
        if (!item()->isEnabled()) {
            state.disabled = true;
            state.focusable = false;
        }
        return state;
    }

    void doAction(const QString& name) override
    {
        // A greyed-out control does nothing, whoever asks.
        if (!item()->isEnabled())
            return;
        // The Press of a push button or a link is its click.
        const QAccessible::Role kind = role();
        if (name == pressAction() && (kind == QAccessible::Button || kind == QAccessible::Link)
            && item()->inherits("QQuickAbstractButton")) {
            QMetaObject::invokeMethod(item(), "clicked");
            return;
        }
        QAccessibleQuickItem::doAction(name);
    }

private:
    QMetaObject::Connection enabled_;
};

QAccessibleInterface* makeItem(const QString&, QObject* object)
{
    auto* item = qobject_cast<QQuickItem*>(object);
    // Pages keep the interface Qt Quick Controls give them.
    if (!item || !QQuickItemPrivate::get(item)->isAccessible || object->inherits("QQuickPage"))
        return nullptr;
    return new Item(item);
}

} // namespace

void AccessibleItem::install()
{
    // Qt's own factories are installed as its libraries load; the last one installed is asked first.
    static const bool installed = [] {
        QAccessible::installFactory(&makeItem);
        return true;
    }();
    (void)installed;
}

} // namespace tavlin
