#pragma once

#include <QByteArray>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QIcon>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QPoint>
#include <QString>

class QDBusServiceWatcher;

namespace tavlin {

// One image of an item's icon as the tray hosts take it: ARGB32 in network byte order.
struct SniPixmap {
    int width = 0;
    int height = 0;
    QByteArray argb;
};
using SniPixmaps = QList<SniPixmap>;

struct SniToolTip {
    QString iconName;
    SniPixmaps pixmaps;
    QString title;
    QString description;
};

QDBusArgument& operator<<(QDBusArgument& argument, const SniPixmap& pixmap);
const QDBusArgument& operator>>(const QDBusArgument& argument, SniPixmap& pixmap);
QDBusArgument& operator<<(QDBusArgument& argument, const SniToolTip& tip);
const QDBusArgument& operator>>(const QDBusArgument& argument, SniToolTip& tip);

// A tray item of the StatusNotifierItem kind (KDE Plasma, GNOME's AppIndicator support, XFCE,
// LXQt), with the label that AppIndicator hosts draw beside the icon, which Qt's own tray icon
// cannot carry. It registers with the session's StatusNotifierWatcher and again whenever a
// watcher comes back; `hostPresent` tells whether one is there to show it.
class StatusNotifierItem final : public QObject {
    Q_OBJECT

public:
    StatusNotifierItem(QDBusConnection connection, QString id, QObject* parent = nullptr);
    ~StatusNotifierItem() override;

    static constexpr const char* watcherService = "org.kde.StatusNotifierWatcher";
    static constexpr const char* itemPath = "/StatusNotifierItem";

    // Takes the item's bus name and asks the watcher to show it (without waiting for its answer).
    void start();
    // A watcher owns its name on the bus / it took this item.
    bool watcherPresent() const { return watcherPresent_; }
    bool hostPresent() const { return registered_; }
    const QString& serviceName() const { return serviceName_; }

    // `name`: the icon of the theme that stands for the same picture (hosts that recolour
    // symbolic icons take it over the pixmaps); `themePath` where to look for it first.
    void setIcon(const QIcon& icon, const QString& name = {});
    void setIconThemePath(const QString& path);
    void setAttentionIconName(const QString& name) { attentionIconName_ = name; }
    // The path of this item's com.canonical.dbusmenu on the same connection; empty: none.
    void setMenu(const QString& path) { menu_ = path; }
    void setTitle(const QString& title);
    void setToolTip(const QString& title, const QString& description);
    // `guide` is the longest text the label may hold, so that the host keeps its width steady.
    void setLabel(const QString& label, const QString& guide);

    // What the adaptor publishes.
    const SniPixmaps& pixmaps() const { return pixmaps_; }
    const QString& iconName() const { return iconName_; }
    const QString& iconThemePath() const { return iconThemePath_; }
    const QString& attentionIconName() const { return attentionIconName_; }
    const QString& menu() const { return menu_; }
    const QString& title() const { return title_; }
    const SniToolTip& toolTip() const { return toolTip_; }
    const QString& label() const { return label_; }
    const QString& labelGuide() const { return labelGuide_; }
    const QString& id() const { return id_; }

    static SniPixmaps pixmapsOf(const QIcon& icon);

signals:
    // The host's calls, with the screen position it gives (often the pointer's).
    void activated(QPoint at);
    void contextMenuRequested(QPoint at);
    void presenceChanged();

    // To the adaptor.
    void newIcon();
    void newTitle();
    void newToolTip();
    void newLabel(const QString& label, const QString& guide);

private:
    void registerWithWatcher();
    void setRegistered(bool registered);

    QDBusConnection connection_;
    QString id_;
    QString serviceName_;
    QDBusServiceWatcher* watcher_ = nullptr;
    bool started_ = false;
    bool registered_ = false;
    bool watcherPresent_ = false;
    SniPixmaps pixmaps_;
    QString iconName_;
    QString iconThemePath_;
    QString attentionIconName_;
    QString menu_;
    QString title_;
    SniToolTip toolTip_;
    QString label_;
    QString labelGuide_;
};

} // namespace tavlin

Q_DECLARE_METATYPE(tavlin::SniPixmap)
Q_DECLARE_METATYPE(tavlin::SniToolTip)
