/*
 * Builds an isolated X11 desktop and reads it with command-line tools. The constructor starts Xvfb
 * and learns its display number; environment() combines that number with the private buses and the
 * temporary home, and launch(), run() and startTray() hand the result to their children. Window
 * queries go through run() and parse the text of xdotool, xwininfo and xprop, while closeWindow()
 * talks to the X server over xcb. The destructor stops the clients before the server they are
 * connected to.
 */
#include "Desktop.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace tavlin::testing {

Desktop::Desktop()
{
    // Xvfb tells its display number on a descriptor of ours once it accepts clients. Without
    // -noreset it resets whenever its last client leaves (a one-shot xdotool, xprop), and a
    // client connecting during that reset is turned away ("could not connect to display").
    int pipe[2];
    // On failure display_ stays empty and ready() is false, so callers check ready() before using
    // anything else.
    if (::pipe(pipe) != 0)
        return;
    server_ = std::make_unique<QProcess>();
    server_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Runs in the child between fork and exec: it clears close-on-exec, so the descriptor whose
    // number follows -displayfd is still open in Xvfb.
    server_->setChildProcessModifier([write = pipe[1]] { ::fcntl(write, F_SETFD, 0); });
    server_->start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QString::number(pipe[1]),
                                            QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1280x800x24"),
                                            QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-noreset")});
    ::close(pipe[1]);
    // Blocks until a newline or the end of the pipe. The parent's write end is closed by now, so
    // an Xvfb that exits early or cannot be started ends the loop instead of hanging it. The bytes
    // "99\n" become ":99"; no bytes leave display_ empty.
    QByteArray number;
    char c = 0;
    while (::read(pipe[0], &c, 1) == 1 && c != '\n')
        number += c;
    ::close(pipe[0]);
    if (!number.isEmpty())
        display_ = QStringLiteral(":") + QString::fromLatin1(number);
    // QFile creates no directories, so without this writeSettings() could not open its file.
    QDir(home_.path()).mkpath(QStringLiteral("config/tavlin"));
}

// After this body the members go in reverse order of declaration: the process objects first, then
// the home, and the buses last.
Desktop::~Desktop()
{
    // Killed outright: a test that cares about a clean exit terminates the program and checks its
    // exit code itself, and such finished processes are skipped here.
    for (auto& process : launched_) {
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished(3000);
        }
    }
    if (tray_) {
        tray_->terminate();
        tray_->waitForFinished(3000);
    }
    if (server_) {
        server_->terminate();
        server_->waitForFinished(3000);
    }
}

void Desktop::writeSettings(const QString& text) const
{
    // Truncating drops the keys of an earlier call, so the text has to hold every setting that is
    // wanted.
    QFile file(configFile());
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(text.toUtf8());
}

QProcessEnvironment Desktop::environment() const
{
    QProcessEnvironment env = buses_.environment();
    env.insert(QStringLiteral("DISPLAY"), display_);
    // Keeps children off the Wayland session the tests may be started from; xcb below makes Qt
    // programs use the Xvfb display.
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("HOME"), home_.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home_.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home_.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home_.filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    // LANGUAGE is a list of preferred languages that can win over LANG, so the host's value must
    // not leak in.
    env.remove(QStringLiteral("LANGUAGE"));
    return env;
}

QProcess& Desktop::launch(const QStringList& arguments)
{
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment env = environment();
    // In the sanitizer build the whole desktop stack runs in the program, and the process-wide
    // objects it keeps for the run are still there at exit; memory errors still abort.
    if (env.contains(QStringLiteral("ASAN_OPTIONS")))
        env.insert(QStringLiteral("ASAN_OPTIONS"), env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));
    process->setProcessEnvironment(env);
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start(QStringLiteral(TAVLIN_EXECUTABLE), arguments);
    // Started means only that the program is executing. Its window and bus name come later, so
    // callers poll for them.
    process->waitForStarted(5000);
    // The vector holds pointers, so its growth moves no QProcess and references returned earlier
    // stay valid: a test can keep the first program while it launches a second and a third.
    launched_.push_back(std::move(process));
    return *launched_.back();
}

QString Desktop::run(const QString& program, const QStringList& arguments, int* status) const
{
    QProcess process;
    process.setProcessEnvironment(environment());
    process.start(program, arguments);
    process.waitForFinished(15000);
    // Exit codes run from 0 to 255, so -1 for a crash cannot be mistaken for one.
    if (status)
        *status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return QString::fromUtf8(process.readAllStandardOutput());
}

QStringList Desktop::visibleWindows(const QString& name) const
{
    // The name is a regular expression: "^Tavlin$" leaves out "Tavlin panel". Skipping empty parts
    // drops the piece after the last newline, so no match gives an empty list.
    return run(QStringLiteral("xdotool"),
               {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), name})
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

bool Desktop::nameOwned(const QString& name)
{
    QDBusConnection bus = buses_.session(QStringLiteral("desktop"));
    // A failed call converts to false, so a polling caller simply asks again.
    return bus.interface()->isServiceRegistered(name);
}

} // namespace tavlin::testing

namespace tavlin::testing {

Desktop::Window Desktop::geometryOf(const QString& id) const
{
    Window window{id, {}, {}};
    // xwininfo gives the place on the screen also for a window embedded in a tray.
    const QStringList lines = run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id}).split(QLatin1Char('\n'));
    int x = 0, y = 0, w = 0, h = 0;
    for (const QString& line : lines) {
        const QString l = line.trimmed();
        // Takes what follows the first colon: "Width: 360" gives 360. Lines that are absent leave
        // their value at 0.
        const auto value = [&l] { return l.section(QLatin1Char(':'), 1).trimmed().toInt(); };
        if (l.startsWith(QLatin1String("Absolute upper-left X:")))
            x = value();
        else if (l.startsWith(QLatin1String("Absolute upper-left Y:")))
            y = value();
        else if (l.startsWith(QLatin1String("Width:")))
            w = value();
        else if (l.startsWith(QLatin1String("Height:")))
            h = value();
    }
    window.geometry = QRect(x, y, w, h);
    window.type = run(QStringLiteral("xprop"), {QStringLiteral("-id"), id, QStringLiteral("_NET_WM_WINDOW_TYPE")}).trimmed();
    return window;
}

QList<Desktop::Window> Desktop::tavlinWindows() const
{
    QList<Window> windows;
    const QStringList ids = run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                            QStringLiteral("--class"), QStringLiteral("^tavlin$")})
                                .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Two more tools run for each id, so a window that closes in between can come back with an
    // empty rectangle.
    for (const QString& id : ids)
        windows.append(geometryOf(id));
    return windows;
}

void Desktop::startTray()
{
    tray_ = std::make_unique<QProcess>();
    tray_->setProcessEnvironment(environment());
    tray_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    tray_->setStandardOutputFile(QProcess::nullDevice());
    tray_->start(QStringLiteral("trayer"), {QStringLiteral("--edge"), QStringLiteral("bottom"), QStringLiteral("--align"),
                                            QStringLiteral("right"), QStringLiteral("--widthtype"), QStringLiteral("request"),
                                            QStringLiteral("--height"), QStringLiteral("30")});
    tray_->waitForStarted(5000);
}

QString Desktop::trayPanel() const
{
    // Searches without --onlyvisible, so the panel is found before it is mapped too; value(0)
    // gives an empty string when there is none.
    const QStringList ids = run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--name"),
                                                           QStringLiteral("^panel$")})
                                .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return ids.value(0);
}

bool Desktop::hasState(const QString& id, const QString& atom) const
{
    // A substring match on xprop's line, so give the full atom name: "_NET_WM_STATE" alone would
    // match the property's own name.
    return run(QStringLiteral("xprop"), {QStringLiteral("-id"), id, QStringLiteral("_NET_WM_STATE")}).contains(atom);
}

} // namespace tavlin::testing

namespace tavlin::testing {

void Desktop::closeWindow(const QString& id) const
{
    xcb_connection_t* c = xcb_connect(display_.toLatin1().constData(), nullptr);
    // xcb_connect returns an object even on failure, and that object still has to be released.
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return;
    }
    const auto atom = [c](const char* name) {
        xcb_intern_atom_reply_t* reply =
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
        const xcb_atom_t value = reply ? reply->atom : 0;
        std::free(reply);
        return value;
    };
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    // Reads decimal ids, as xdotool prints them; one written as 0x... would turn into 0.
    message.window = id.toUInt();
    message.type = atom("WM_PROTOCOLS");
    message.data.data32[0] = atom("WM_DELETE_WINDOW");
    message.data.data32[1] = XCB_CURRENT_TIME;
    // With an empty event mask the X server delivers the event to the client that created the
    // window. It is a request, which the client handles in its own time.
    xcb_send_event(c, 0, message.window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
    // A round trip before leaving: a server that sees the hang-up first drops the requests it
    // has not read yet, and the close would be lost.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    xcb_disconnect(c);
}

} // namespace tavlin::testing
