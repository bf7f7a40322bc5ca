#include "MenuBarPanel.h"

#include "PanelPlacement.h"
#include "SwayPlacement.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QTimer>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace tavlin {

namespace {

// sway places X11 windows too, also those outside its care: there the panel is a floating
// window that sway's IPC moves by the pointer.
bool placedBySway()
{
    return SwayPlacement::available();
}

bool placesItself()
{
    return QGuiApplication::platformName() == QLatin1String("xcb") && !placedBySway();
}

constexpr int gap = 4;

// The panel's own X11 instance name beside the application's class, for a window manager's
// rules (sway: `for_window [instance="tavlin-panel"] ...`); the class keeps it Tavlin's.
void nameThePanel(QWindow* window)
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c)
        return;
    const auto id = static_cast<xcb_window_t>(window->winId());
    const xcb_get_property_cookie_t cookie = xcb_get_property(c, 0, id, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256);
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(xcb_get_property_reply(c, cookie, nullptr),
                                                                          &std::free);
    QByteArray wmClass;
    if (reply && reply->format == 8)
        wmClass = QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())),
                             xcb_get_property_value_length(reply.get()));
    // "instance\0class\0": the class is what comes after the first NUL.
    const qsizetype nul = wmClass.indexOf('\0');
    QByteArray className = nul >= 0 ? wmClass.mid(nul + 1) : QByteArray();
    if (className.endsWith('\0'))
        className.chop(1);
    if (className.isEmpty())
        className = QGuiApplication::applicationName().toUtf8();
    const QByteArray value = QByteArrayLiteral("tavlin-panel") + '\0' + className + '\0';
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        static_cast<uint32_t>(value.size()), value.constData());
    xcb_flush(c);
}

} // namespace

MenuBarPanel::MenuBarPanel(std::function<QQuickWindow*()> make, QObject* parent)
    : QObject(parent), make_(std::move(make))
{
}

QQuickWindow* MenuBarPanel::window()
{
    if (window_ || !make_)
        return window_;
    window_ = make_();
    if (!window_)
        return nullptr;
    // On X11 a frameless window outside the window manager's care, placed by us and taking the
    // keyboard itself (a Qt::Popup never hears that the focus went elsewhere); elsewhere a
    // plain frameless window that the compositor places.
    window_->setFlags(placesItself() ? Qt::Tool | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint
                                     : Qt::Tool | Qt::FramelessWindowHint);
    connect(window_, &QWindow::activeChanged, this, [this] {
        if (!window_->isActive() && window_->isVisible()) {
            // Opened from a host's menu, the panel can lose the focus at once to the host that
            // takes back its own as the menu goes: asked for again once, not closed.
            constexpr int settlingMs = 500;
            if (fromMenu_ && !refocused_ && opened_.isValid() && opened_.elapsed() < settlingMs) {
                refocused_ = true;
                window_->requestActivate();
                return;
            }
            closedByFocus_.start();
            close();
        }
    });
    connect(window_, &QWindow::visibleChanged, this, &MenuBarPanel::openChanged);
    nameThePanel(window_);
    if (placedBySway())
        SwayPlacement::addRule(window_->title(), QCoreApplication::applicationPid());
    // Content that grows or shrinks while open (a notice) keeps the panel by its icon.
    connect(window_, &QWindow::heightChanged, this, &MenuBarPanel::place);
    return window_;
}

bool MenuBarPanel::isOpen() const
{
    return window_ && window_->isVisible();
}

void MenuBarPanel::toggle(const QRect& anchor)
{
    // The click on the icon that took the focus away has closed the panel already: that click
    // was meant to close it.
    constexpr int sameClickMs = 400;
    if (isOpen() || (closedByFocus_.isValid() && closedByFocus_.elapsed() < sameClickMs)) {
        closedByFocus_.invalidate();
        close();
        return;
    }
    open(anchor);
}

void MenuBarPanel::open(const QRect& anchor)
{
    QQuickWindow* panel = window();
    if (!panel)
        return;
    emit opening();
    anchor_ = anchor;
    settle();
    place();
    opened_.start();
    refocused_ = false;
    fromMenu_ = false;
    panel->show();
    panel->raise();
    panel->requestActivate();
    if (placedBySway())
        placeBySway(0);
}

// sway knows the window once it is mapped, a moment after show(): asked again until then.
void MenuBarPanel::placeBySway(int attempt)
{
    constexpr int attempts = 40;
    constexpr int pauseMs = 15;
    if (!isOpen() || SwayPlacement::placeByPointer(window_->title(), QCoreApplication::applicationPid(), gap)
        || attempt >= attempts)
        return;
    QTimer::singleShot(pauseMs, this, [this, attempt] { placeBySway(attempt + 1); });
}

void MenuBarPanel::openFromMenu(const QRect& anchor)
{
    open(anchor);
    fromMenu_ = true;
}

// Lays the content out now, until its height stops changing, so that the panel is placed at
// its final size and never shows growing over the icon.
void MenuBarPanel::settle()
{
    int before = -1;
    for (int pass = 0; pass < 8 && window_->height() != before; ++pass) {
        before = window_->height();
        for (QQuickItem* item : window_->findChildren<QQuickItem*>())
            item->ensurePolished();
    }
}

void MenuBarPanel::place()
{
    if (!placesItself())
        return;
    QScreen* screen = QGuiApplication::screenAt(anchor_.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    window_->setPosition(placePanel(anchor_, window_->size(), screen->availableGeometry(), gap));
}

void MenuBarPanel::close()
{
    if (window_ && window_->isVisible())
        window_->hide();
}

} // namespace tavlin
