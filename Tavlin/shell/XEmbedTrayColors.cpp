/*
 * Finds the window that manages an XEmbed tray and reads the tray's colours over XCB. watch()
 * comes first: it stores the manager window and the colours atom that the event filter and
 * foreground() rely on, and background() needs the window too. Afterwards a change of the colours
 * property arrives through nativeEventFilter() and goes out as changed(). Without an X11
 * connection or a tray, the getters return nothing.
 */
#include "XEmbedTrayColors.h"

#include <QGuiApplication>
#include <qpa/qplatformnativeinterface.h>

#include <xcb/xcb.h>

#include <cstdlib>

namespace tavlin {

namespace {

// Null before the application exists and on platforms other than X11, so callers check it first.
xcb_connection_t* connection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// A request whose error comes back here, not to Qt's handler, which would print it.
template <typename Reply, typename Cookie, typename Call>
Reply* answer(xcb_connection_t* c, Call call, Cookie cookie)
{
    // Waits for the reply. The caller frees what comes back with std::free; null means that the
    // request failed.
    xcb_generic_error_t* error = nullptr;
    Reply* reply = call(c, cookie, &error);
    std::free(error);
    return reply;
}

// The 0 asks the server to create a missing atom, so XCB_ATOM_NONE here means that the request
// failed, not that the name is unknown.
xcb_atom_t atom(xcb_connection_t* c, const QByteArray& name)
{
    auto* reply = answer<xcb_intern_atom_reply_t>(c, xcb_intern_atom_reply,
                                                  xcb_intern_atom(c, 0, static_cast<uint16_t>(name.size()), name.constData()));
    const xcb_atom_t found = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(reply);
    return found;
}

int screenNumber()
{
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    // The number itself travels in the pointer value, so it is cast and never dereferenced.
    return native ? static_cast<int>(reinterpret_cast<qintptr>(native->nativeResourceForIntegration("x11screen"))) : 0;
}

} // namespace

XEmbedTrayColors::XEmbedTrayColors(QObject* parent) : QObject(parent) {}

XEmbedTrayColors::~XEmbedTrayColors()
{
    // The application may already be gone when this runs; then there is no filter to remove.
    if (filtering_ && qGuiApp)
        qGuiApp->removeNativeEventFilter(this);
}

// The tray of a screen is the owner of a selection named after it, "_NET_SYSTEM_TRAY_S0" for
// screen 0. Gives 0 when nobody owns it.
quint32 XEmbedTrayColors::manager() const
{
    xcb_connection_t* c = connection();
    if (!c)
        return 0;
    const xcb_atom_t selection = atom(c, "_NET_SYSTEM_TRAY_S" + QByteArray::number(screenNumber()));
    if (selection == XCB_ATOM_NONE)
        return 0;
    auto* reply = answer<xcb_get_selection_owner_reply_t>(c, xcb_get_selection_owner_reply, xcb_get_selection_owner(c, selection));
    const quint32 owner = reply ? reply->owner : 0;
    std::free(reply);
    return owner;
}

// May be called again whenever the tray changes: the window is looked up anew, while the atom is
// kept and the filter installed only once. With no tray the window becomes 0, which silences the
// filter and the getters.
void XEmbedTrayColors::watch()
{
    xcb_connection_t* c = connection();
    if (!c)
        return;
    if (!colorsAtom_)
        colorsAtom_ = atom(c, "_NET_SYSTEM_TRAY_COLORS");
    managerWindow_ = manager();
    if (!managerWindow_)
        return;
    // Adds property changes to what this client already hears of the window (Qt listens to its
    // structure for the tray's arrival and departure).
    auto* attributes = answer<xcb_get_window_attributes_reply_t>(c, xcb_get_window_attributes_reply,
                                                                 xcb_get_window_attributes(c, managerWindow_));
    if (!attributes)
        return;
    // The request replaces this client's whole mask for the window, so the bits already set must
    // be sent along or Qt would stop hearing its events.
    const uint32_t mask = attributes->your_event_mask | XCB_EVENT_MASK_PROPERTY_CHANGE;
    std::free(attributes);
    // The tray may vanish in between; the checked form collects that error here, to be freed,
    // instead of leaving it to the event queue.
    std::free(xcb_request_check(c, xcb_change_window_attributes_checked(c, managerWindow_, XCB_CW_EVENT_MASK, &mask)));
    if (!filtering_) {
        filtering_ = true;
        qGuiApp->installNativeEventFilter(this);
    }
}

bool XEmbedTrayColors::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t" || !managerWindow_)
        return false;
    const auto* event = static_cast<xcb_generic_event_t*>(message);
    // The top bit only marks events sent by another client: 156 & 127 is 28, still a property
    // notify.
    if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
        const auto* notify = static_cast<xcb_property_notify_event_t*>(message);
        if (notify->window == managerWindow_ && notify->atom == colorsAtom_)
            emit changed();
    }
    // Qt must still see the event, so it is never consumed.
    return false;
}

std::optional<QColor> XEmbedTrayColors::foreground() const
{
    xcb_connection_t* c = connection();
    if (!c || !managerWindow_ || !colorsAtom_)
        return std::nullopt;
    // Twelve cardinals: foreground, error, warning and success, each red, green, blue in 16 bits.
    auto* reply = answer<xcb_get_property_reply_t>(c, xcb_get_property_reply,
                                                   xcb_get_property(c, 0, managerWindow_, colorsAtom_, XCB_ATOM_CARDINAL, 0, 12));
    std::optional<QColor> colour;
    // The length is in bytes: 12 cover the three 32-bit values of the foreground, so a property
    // without the other colours is accepted too.
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) >= 12) {
        const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(reply));
        colour = QColor::fromRgba64(static_cast<quint16>(values[0]), static_cast<quint16>(values[1]),
                                    static_cast<quint16>(values[2]));
    }
    std::free(reply);
    return colour;
}

std::optional<QColor> XEmbedTrayColors::background(const QRect& icon) const
{
    xcb_connection_t* c = connection();
    if (!c || !managerWindow_ || !icon.isValid())
        return std::nullopt;
    // What the screen shows at the icon's corner, where the paw leaves the tray's background
    // (the manager's own window is often an unmapped one that shows nothing).
    const xcb_setup_t* setup = xcb_get_setup(c);
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
    // Steps from the first screen to the wanted one, once for screen 1; if the screens run out,
    // rem is 0 and there is no answer.
    for (int i = 0; i < screenNumber() && screens.rem; ++i)
        xcb_screen_next(&screens);
    if (!screens.rem)
        return std::nullopt;
    // Reads a single pixel of the root window, in device pixels. A corner outside the screen makes
    // the request fail, which ends as no colour.
    auto* reply = answer<xcb_get_image_reply_t>(
        c, xcb_get_image_reply,
        xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, screens.data->root, static_cast<int16_t>(icon.x()),
                      static_cast<int16_t>(icon.y()), 1, 1, ~0u));
    std::optional<QColor> colour;
    if (reply && (reply->depth == 24 || reply->depth == 32) && xcb_get_image_data_length(reply) >= 4) {
        const uint8_t* data = xcb_get_image_data(reply);
        // The bytes come as blue, green, red: 32, 64, 96 give red 96, green 64, blue 32.
        colour = QColor(data[2], data[1], data[0]);
    }
    std::free(reply);
    return colour;
}

} // namespace tavlin
