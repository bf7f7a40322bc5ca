// Figures of the real settings window: the time from show() to the window's first expose, at
// the first opening and at a later one, and the resident memory before, with the window open,
// and after it was closed. Run under a display (Xvfb) with a session bus; prints one line per
// figure. Not a test: the figures depend on the machine.

#include "SettingsWindowController.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QQuickWindow>
#include <QTimer>

#include <cstdio>
#include <functional>

namespace {

long residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

QQuickWindow* settingsWindow()
{
    for (QWindow* window : QGuiApplication::topLevelWindows())
        if (window->objectName() == QLatin1String("settingsWindow"))
            return qobject_cast<QQuickWindow*>(window);
    return nullptr;
}

// Runs the loop until `done` holds, at most 10 s; returns the milliseconds it took.
double until(const std::function<bool()>& done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// Lets the loop run for a while, for work that settles by itself.
void spin(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    auto& controller = tavlin::SettingsWindowController::shared();
    spin(1000); // the first events settle: nothing measured yet
    const long before = residentKiB();

    QElapsedTimer timer;
    timer.start();
    controller.show(tavlin::SettingsTab::general);
    until([] { return settingsWindow() && settingsWindow()->isExposed(); });
    const double first = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    spin(1000);
    const long open = residentKiB();

    settingsWindow()->close();
    until([] { return !settingsWindow()->isExposed(); });
    timer.restart();
    controller.show(tavlin::SettingsTab::permissions);
    until([] { return settingsWindow()->isExposed(); });
    const double later = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    settingsWindow()->close();
    spin(1000);
    const long closed = residentKiB();

    std::printf("show to exposed, first opening: %.1f ms\n", first);
    std::printf("show to exposed, later opening: %.1f ms\n", later);
    std::printf("resident memory before: %ld KiB, open: %ld KiB, closed again: %ld KiB\n", before, open, closed);
    return 0;
}
