/*
 * Keeps this process's windows in or out of the taskbar and pager through _NET_WM_STATE on X11.
 * The wanted state is stored once and applied on two paths: to existing windows when it changes,
 * and to each listed window as it is shown. Without an X11 connection the value is stored and
 * nothing else happens.
 */
#include "TaskbarEntry.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace tavlin {

namespace {

xcb_connection_t* x11Connection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// xcb hands its replies over as malloc'ed memory, so they need free() and not delete.
struct Free {
    void operator()(void* p) const { std::free(p); }
};

xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    // The 0 asks the server to create the atom if it does not exist yet. Waiting for the reply is
    // a round trip to the server on each call; a failed one gives XCB_ATOM_NONE.
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name);
    std::unique_ptr<xcb_intern_atom_reply_t, Free> reply(xcb_intern_atom_reply(c, cookie, nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

xcb_window_t rootOf(xcb_connection_t* c)
{
    return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

bool windowManagerRuns(xcb_connection_t* c)
{
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(c, 0, rootOf(c), atom(c, "_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW, 0, 1);
    std::unique_ptr<xcb_get_property_reply_t, Free> reply(xcb_get_property_reply(c, cookie, nullptr));
    // A window manager that follows EWMH keeps a window id in this root property, and one id is 4
    // bytes; an absent property has length 0.
    return reply && xcb_get_property_value_length(reply.get()) >= 4;
}

// Our own windows only, and only those a taskbar lists (not the tray's panel or menus).
bool listed(const QWindow* window)
{
    const Qt::WindowType type = window->type();
    return window->isTopLevel() && (type == Qt::Window || type == Qt::Dialog);
}

} // namespace

TaskbarEntry::TaskbarEntry(bool shown, QObject* parent)
    : QObject(parent), shown_(shown), x11_(x11Connection() != nullptr)
{
    if (x11_)
        qGuiApp->installEventFilter(this);
}

TaskbarEntry::~TaskbarEntry()
{
    if (x11_ && qGuiApp)
        qGuiApp->removeEventFilter(this);
}

void TaskbarEntry::setShown(bool shown)
{
    shown_ = shown;
    if (!x11_)
        return;
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        // A window with no platform window yet is passed over; the event filter handles it when it
        // is shown.
        if (listed(window) && window->handle())
            apply(window, window->isVisible());
    }
}

bool TaskbarEntry::eventFilter(QObject* watched, QEvent* event)
{
    // The show event comes before the window is mapped: the hint goes in with the window.
    if (event->type() == QEvent::Show && watched->isWindowType()) {
        auto* window = static_cast<QWindow*>(watched);
        if (listed(window)) {
            // Asking for the id creates the native window if there is none, so that the property
            // has something to sit on.
            window->winId();
            apply(window, false);
        }
    }
    return QObject::eventFilter(watched, event);
}

void TaskbarEntry::apply(QWindow* window, bool mapped)
{
    xcb_connection_t* c = x11Connection();
    if (!c)
        return;
    const auto id = static_cast<xcb_window_t>(window->winId());
    const xcb_atom_t state = atom(c, "_NET_WM_STATE");
    const xcb_atom_t hints[] = {atom(c, "_NET_WM_STATE_SKIP_TASKBAR"), atom(c, "_NET_WM_STATE_SKIP_PAGER")};
    const bool skip = !shown_;

    if (mapped && windowManagerRuns(c)) {
        // A mapped window's state belongs to the window manager: ask it.
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = id;
        message.type = state;
        message.data.data32[0] = skip ? 1 : 0; // _NET_WM_STATE_ADD / _REMOVE
        message.data.data32[1] = hints[0];
        message.data.data32[2] = hints[1];
        message.data.data32[3] = 1; // from an application
        // Sent to the root window with both substructure masks, as EWMH lays down, since that is
        // where the window manager listens for such requests.
        xcb_send_event(c, 0, rootOf(c), XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char*>(&message));
        xcb_flush(c);
        return;
    }

    // Before mapping (or with no window manager to ask) the property is ours to write; the other
    // states in it stay.
    const xcb_get_property_cookie_t cookie = xcb_get_property(c, 0, id, state, XCB_ATOM_ATOM, 0, 1024);
    std::unique_ptr<xcb_get_property_reply_t, Free> reply(xcb_get_property_reply(c, cookie, nullptr));
    std::vector<xcb_atom_t> atoms;
    // An absent property comes back with another type and format, which leaves the list empty.
    if (reply && reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
        const auto* data = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
        atoms.assign(data, data + reply->value_len);
    }
    // Both hints are removed first, so repeated calls add no duplicates: modal and skip-taskbar
    // become modal, skip-taskbar and skip-pager when hiding, and modal alone when showing.
    std::erase_if(atoms, [&](xcb_atom_t a) { return a == hints[0] || a == hints[1]; });
    if (skip)
        atoms.insert(atoms.end(), std::begin(hints), std::end(hints));
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, state, XCB_ATOM_ATOM, 32, static_cast<uint32_t>(atoms.size()),
                        atoms.data());
    // xcb buffers requests, so without the flush the change could wait in this process while the
    // window is mapped.
    xcb_flush(c);
}

} // namespace tavlin
