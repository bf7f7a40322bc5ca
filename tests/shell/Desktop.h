#pragma once

#include "PrivateBuses.h"

#include <QProcess>
#include <QRect>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <vector>

namespace tavlin::testing {

// A desktop of its own for the real `tavlin`: an X server (Xvfb), a private session and system
// bus, and a home whose settings start empty. Windows are read the way a desktop reads them,
// through xdotool and xprop.
class Desktop {
public:
    Desktop();
    ~Desktop();

    bool ready() const { return !display_.isEmpty() && !buses_.sessionAddress().isEmpty(); }
    PrivateBuses& buses() { return buses_; }
    const QString& display() const { return display_; }
    QString home() const { return home_.path(); }
    QString configFile() const { return home_.filePath(QStringLiteral("config/tavlin/tavlin.conf")); }
    void writeSettings(const QString& text) const;

    QProcessEnvironment environment() const;
    // Starts `tavlin` with these arguments; the process ends with the desktop.
    QProcess& launch(const QStringList& arguments = {});
    // Runs a command on this desktop to its end; its standard output.
    QString run(const QString& program, const QStringList& arguments, int* status = nullptr) const;

    // The X windows of this name that are mapped.
    QStringList visibleWindows(const QString& name) const;
    struct Window {
        QString id;
        QRect geometry; // on the screen
        QString type;   // _NET_WM_WINDOW_TYPE, as xprop says it
    };
    // Tavlin's mapped windows (its tray icon included, where a tray embeds it).
    QList<Window> tavlinWindows() const;
    Window geometryOf(const QString& id) const;
    // An XEmbed tray on this display (trayer, at the bottom right), and its panel window.
    void startTray();
    QString trayPanel() const;
    // Asks a window to close the way a window manager's close button does (WM_DELETE_WINDOW).
    void closeWindow(const QString& id) const;
    // The window with this id has the atom among its _NET_WM_STATE.
    bool hasState(const QString& id, const QString& atom) const;
    bool nameOwned(const QString& name);

private:
    PrivateBuses buses_;
    QTemporaryDir home_;
    std::unique_ptr<QProcess> server_;
    std::unique_ptr<QProcess> tray_;
    QString display_;
    std::vector<std::unique_ptr<QProcess>> launched_;
};

} // namespace tavlin::testing
