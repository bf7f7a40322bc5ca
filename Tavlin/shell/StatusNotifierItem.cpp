/*
 * Publishes a tray icon with its tooltip, label and menu path on D-Bus. The item holds the data
 * and the bus name, while an adaptor made in its constructor is what the hosts talk to: they read
 * properties through it, it passes the item's change signals on to the bus, and their calls come
 * back as signals of the item. start() exports the object and takes the name before the watcher
 * hears of it, then registers at once or when a watcher appears. Later changes of the watcher or
 * the registration are told by presenceChanged.
 */
#include "StatusNotifierItem.h"

#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QImage>
#include <QtEndian>

namespace tavlin {

// The order of the fields is the wire format, (iiay) in D-Bus terms, so it must match the reading
// operator below and what the hosts expect.
QDBusArgument& operator<<(QDBusArgument& argument, const SniPixmap& pixmap)
{
    argument.beginStructure();
    argument << pixmap.width << pixmap.height << pixmap.argb;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, SniPixmap& pixmap)
{
    argument.beginStructure();
    argument >> pixmap.width >> pixmap.height >> pixmap.argb;
    argument.endStructure();
    return argument;
}

// On the wire this is (sa(iiay)ss); the pixmap list inside it goes through the SniPixmap operator
// above.
QDBusArgument& operator<<(QDBusArgument& argument, const SniToolTip& tip)
{
    argument.beginStructure();
    argument << tip.iconName << tip.pixmaps << tip.title << tip.description;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, SniToolTip& tip)
{
    argument.beginStructure();
    argument >> tip.iconName >> tip.pixmaps >> tip.title >> tip.description;
    argument.endStructure();
    return argument;
}

// org.kde.StatusNotifierItem as the hosts read it, with the AppIndicator label beside it.
class StatusNotifierItemAdaptor final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierItem")
    Q_PROPERTY(QString Category READ category)
    Q_PROPERTY(QString Id READ id)
    Q_PROPERTY(QString Title READ title)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(int WindowId READ windowId)
    Q_PROPERTY(QString IconThemePath READ iconThemePath)
    Q_PROPERTY(QString IconName READ iconName)
    Q_PROPERTY(tavlin::SniPixmaps IconPixmap READ iconPixmap)
    Q_PROPERTY(QString OverlayIconName READ empty)
    Q_PROPERTY(tavlin::SniPixmaps OverlayIconPixmap READ noPixmaps)
    Q_PROPERTY(QString AttentionIconName READ attentionIconName)
    Q_PROPERTY(tavlin::SniPixmaps AttentionIconPixmap READ noPixmaps)
    Q_PROPERTY(QString AttentionMovieName READ empty)
    Q_PROPERTY(tavlin::SniToolTip ToolTip READ toolTip)
    Q_PROPERTY(bool ItemIsMenu READ itemIsMenu)
    Q_PROPERTY(QDBusObjectPath Menu READ menu)
    Q_PROPERTY(QString XAyatanaLabel READ label)
    Q_PROPERTY(QString XAyatanaLabelGuide READ labelGuide)
    Q_PROPERTY(uint XAyatanaOrderingIndex READ orderingIndex)

public:
    // As a child of the item the adaptor is found by registerObject() with ExportAdaptors and
    // deleted together with the item. The connections run from signal to signal, and QtDBus sends
    // what the adaptor emits out on the bus.
    explicit StatusNotifierItemAdaptor(StatusNotifierItem* item) : QDBusAbstractAdaptor(item), item_(item)
    {
        connect(item, &StatusNotifierItem::newIcon, this, &StatusNotifierItemAdaptor::NewIcon);
        connect(item, &StatusNotifierItem::newTitle, this, &StatusNotifierItemAdaptor::NewTitle);
        connect(item, &StatusNotifierItem::newToolTip, this, &StatusNotifierItemAdaptor::NewToolTip);
        connect(item, &StatusNotifierItem::newLabel, this, &StatusNotifierItemAdaptor::XAyatanaNewLabel);
    }

    QString category() const { return QStringLiteral("ApplicationStatus"); }
    QString id() const { return item_->id(); }
    QString title() const { return item_->title(); }
    QString status() const { return QStringLiteral("Active"); }
    int windowId() const { return 0; }
    QString empty() const { return {}; }
    QString iconThemePath() const { return item_->iconThemePath(); }
    QString iconName() const { return item_->iconName(); }
    QString attentionIconName() const { return item_->attentionIconName(); }
    SniPixmaps iconPixmap() const { return item_->pixmaps(); }
    SniPixmaps noPixmaps() const { return {}; }
    SniToolTip toolTip() const { return item_->toolTip(); }
    // A click is an activation; the right click shows the exported menu, or asks for ours.
    bool itemIsMenu() const { return false; }
    QDBusObjectPath menu() const
    {
        // A D-Bus object path may not be empty, so an item without a menu gives this placeholder
        // path instead.
        return QDBusObjectPath(item_->menu().isEmpty() ? QStringLiteral("/NO_DBUSMENU") : item_->menu());
    }
    QString label() const { return item_->label(); }
    QString labelGuide() const { return item_->labelGuide(); }
    uint orderingIndex() const { return 0; }

public slots:
    // QtDBus exports slots and signals under their C++ names, so the capitals here and below are
    // part of the interface and must stay.
    void Activate(int x, int y) { emit item_->activated(QPoint(x, y)); }
    // Handled like Activate: listeners of the item cannot tell the two clicks apart.
    void SecondaryActivate(int x, int y) { emit item_->activated(QPoint(x, y)); }
    void ContextMenu(int x, int y) { emit item_->contextMenuRequested(QPoint(x, y)); }
    void Scroll(int delta, const QString& orientation)
    {
        // Part of the interface, so the call is accepted, but turning the wheel over the icon has
        // no effect.
        Q_UNUSED(delta)
        Q_UNUSED(orientation)
    }

signals:
    void NewTitle();
    void NewIcon();
    void NewAttentionIcon();
    void NewOverlayIcon();
    void NewToolTip();
    void NewStatus(const QString& status);
    void XAyatanaNewLabel(const QString& label, const QString& guide);

private:
    StatusNotifierItem* item_;
};

// QtDBus can marshal these types only once they are registered, so that comes before the adaptor
// whose properties use them. Nothing is on the bus until start().
StatusNotifierItem::StatusNotifierItem(QDBusConnection connection, QString id, QObject* parent)
    : QObject(parent), connection_(std::move(connection)), id_(std::move(id))
{
    qDBusRegisterMetaType<SniPixmap>();
    qDBusRegisterMetaType<SniPixmaps>();
    qDBusRegisterMetaType<SniToolTip>();
    new StatusNotifierItemAdaptor(this);
}

StatusNotifierItem::~StatusNotifierItem()
{
    // Without a successful pass through start() nothing was exported and serviceName_ is still
    // empty.
    if (started_) {
        connection_.unregisterObject(QString::fromLatin1(itemPath));
        connection_.unregisterService(serviceName_);
    }
}

void StatusNotifierItem::start()
{
    // A second call does nothing. With no connection started_ stays false, so a later call goes
    // through this check again.
    if (started_ || !connection_.isConnected())
        return;
    started_ = true;
    static int instances = 0;
    // The counter is shared by all items of the process, so two of them never ask for the same
    // name: process 4321 gets org.kde.StatusNotifierItem-4321-1 and then -4321-2.
    serviceName_ = QStringLiteral("org.kde.StatusNotifierItem-%1-%2").arg(QCoreApplication::applicationPid()).arg(++instances);
    connection_.registerObject(QString::fromLatin1(itemPath), this, QDBusConnection::ExportAdaptors);
    connection_.registerService(serviceName_);
    watcher_ = new QDBusServiceWatcher(QString::fromLatin1(watcherService), connection_,
                                       QDBusServiceWatcher::WatchForOwnerChange, this);
    // An empty owner means that the watcher left the bus, and its registration is lost with it.
    // setRegistered() may emit presenceChanged just before the emit below, so listeners can be
    // called twice for one change.
    connect(watcher_, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& owner) {
                watcherPresent_ = !owner.isEmpty();
                if (watcherPresent_)
                    registerWithWatcher();
                else
                    setRegistered(false);
                emit presenceChanged();
            });
    // Asked once here, so that the choice between this item and an XEmbed icon is made at start.
    watcherPresent_ = connection_.interface()->isServiceRegistered(QString::fromLatin1(watcherService));
    // The service watcher is connected before this question is asked, so a watcher that starts in
    // between is still noticed. watcherPresent() can be read as soon as start() returns, while
    // hostPresent() turns true only when the answer to the registration comes in.
    if (watcherPresent_)
        registerWithWatcher();
}

void StatusNotifierItem::registerWithWatcher()
{
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(watcherService), QStringLiteral("/StatusNotifierWatcher"),
                                                       QString::fromLatin1(watcherService),
                                                       QStringLiteral("RegisterStatusNotifierItem"));
    call.setArguments({serviceName_});
    auto* pending = new QDBusPendingCallWatcher(connection_.asyncCall(call), this);
    // Runs from the event loop when the answer or an error arrives. An error, a timeout included,
    // counts as not registered. With this item as parent, a call still pending is dropped when the
    // item goes.
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* done) {
        setRegistered(!done->isError());
        done->deleteLater();
    });
}

void StatusNotifierItem::setRegistered(bool registered)
{
    // Repeated answers with the same result stay silent, so a watcher that refuses an item not yet
    // registered causes no signal here.
    if (registered_ == registered)
        return;
    registered_ = registered;
    emit presenceChanged();
}

SniPixmaps StatusNotifierItem::pixmapsOf(const QIcon& icon)
{
    SniPixmaps pixmaps;
    for (const int size : {16, 22, 24, 32, 48, 64}) {
        // Format_ARGB32 gives one 32-bit value per pixel with plain, not premultiplied, alpha. The
        // icon may return a smaller picture than asked for, so the sizes below come from the
        // image; an icon with no picture gives null images and an empty list.
        const QImage image = icon.pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32);
        if (image.isNull())
            continue;
        SniPixmap pixmap{image.width(), image.height(), {}};
        pixmap.argb.resize(image.width() * image.height() * 4);
        auto* out = reinterpret_cast<uchar*>(pixmap.argb.data());
        for (int y = 0; y < image.height(); ++y) {
            const auto* line = reinterpret_cast<const quint32*>(image.constScanLine(y));
            // Writes alpha first whatever the byte order of the machine: the pixel 0xFF3D8BFF
            // becomes the bytes FF 3D 8B FF. At four bytes a pixel, a 16 by 16 image fills 1024
            // bytes, just what was reserved above.
            for (int x = 0; x < image.width(); ++x, out += 4)
                qToBigEndian<quint32>(line[x], out);
        }
        pixmaps.append(pixmap);
    }
    return pixmaps;
}

void StatusNotifierItem::setIconThemePath(const QString& path)
{
    // Sends no signal, so set the path before setIcon(), whose newIcon makes hosts read the icon
    // again.
    iconThemePath_ = path;
}

void StatusNotifierItem::setIcon(const QIcon& icon, const QString& name)
{
    iconName_ = name;
    pixmaps_ = pixmapsOf(icon);
    // The tooltip shows the same picture, so both signals are due. QIcon offers no comparison by
    // content, so unlike the setters below this one emits on every call.
    toolTip_.pixmaps = pixmaps_;
    emit newIcon();
    emit newToolTip();
}

void StatusNotifierItem::setTitle(const QString& title)
{
    if (title_ == title)
        return;
    title_ = title;
    emit newTitle();
}

void StatusNotifierItem::setToolTip(const QString& title, const QString& description)
{
    if (toolTip_.title == title && toolTip_.description == description)
        return;
    toolTip_.title = title;
    toolTip_.description = description;
    emit newToolTip();
}

void StatusNotifierItem::setLabel(const QString& label, const QString& guide)
{
    // The guide is compared too, since a new guide alone changes the width that the host reserves.
    if (label_ == label && labelGuide_ == guide)
        return;
    label_ = label;
    labelGuide_ = guide;
    emit newLabel(label, guide);
}

} // namespace tavlin

#include "StatusNotifierItem.moc"
