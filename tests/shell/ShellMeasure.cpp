// Figures of the application's life, measured on a private desktop (not a test: it asserts
// nothing). Run: shell_measure [idle seconds = 30] [session seconds = 60]
//   - exec to the tray item registered with a StatusNotifierWatcher, and to the icon docked in
//     an XEmbed tray (trayer); exec to the main window mapped;
//   - resident and proportional memory after the idle time at login with no window, after the
//     panel was opened and closed, and after the main window was opened and closed;
//   - at rest (no session) at login with no window, and after the main window was opened and
//     closed: the main thread's wake-ups (its voluntary context switches) a second, and the
//     process's CPU time per 30 s, each thread named;
//   - CPU time and wake-ups (voluntary context switches of all threads) over the session time
//     with a session running.
#include "ApplicationBus.h"
#include "Desktop.h"
#include "WatcherStandIn.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <cstdio>
#include <map>
#include <unistd.h>

using namespace tavlin;
using namespace tavlin::testing;

namespace {

const QString inhibitors = QStringLiteral(TAVLIN_INHIBIT_SERVICE);

QString field(const QString& file, const QString& name)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith(name.toLatin1() + ':'))
            return QString::fromLatin1(line.mid(name.size() + 1)).trimmed();
    }
    return {};
}

void memory(const char* when, qint64 pid)
{
    const QString rollup = QStringLiteral("/proc/%1/smaps_rollup").arg(pid);
    std::printf("%-52s RSS %s, PSS %s\n", when, qPrintable(field(rollup, "Rss")), qPrintable(field(rollup, "Pss")));
}

// CPU ticks (user + system) and voluntary switches of every thread; with `each`, printed per thread.
std::pair<long, long> activity(qint64 pid, std::map<QString, long>* each = nullptr)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    long ticks = 0;
    if (stat.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> parts = stat.readAll().split(')').value(1).trimmed().split(' ');
        ticks = parts.value(11).toLong() + parts.value(12).toLong();
    }
    long switches = 0;
    for (const QString& task : QDir(QStringLiteral("/proc/%1/task").arg(pid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
    {
        const QString status = QStringLiteral("/proc/%1/task/%2/status").arg(pid).arg(task);
        const long n = field(status, "voluntary_ctxt_switches").toLong();
        switches += n;
        if (each)
            (*each)[field(status, "Name") + QLatin1Char(' ') + task] = n;
    }
    return {ticks, switches};
}

// CPU time in nanoseconds the scheduler counted for one thread.
long long cpuNs(qint64 pid, const QString& task)
{
    QFile f(QStringLiteral("/proc/%1/task/%2/schedstat").arg(pid).arg(task));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    return f.readAll().split(' ').value(0).toLongLong();
}

struct Rest {
    std::map<QString, std::pair<long, long long>> threads; // name tid -> switches, CPU ns
};

Rest restSample(qint64 pid)
{
    Rest r;
    for (const QString& task : QDir(QStringLiteral("/proc/%1/task").arg(pid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
    {
        const QString status = QStringLiteral("/proc/%1/task/%2/status").arg(pid).arg(task);
        const QString name = (task == QString::number(pid) ? QStringLiteral("main") : field(status, "Name")) + QLatin1Char(' ') + task;
        r.threads[name] = {field(status, "voluntary_ctxt_switches").toLong(), cpuNs(pid, task)};
    }
    return r;
}

void pause(int seconds);

// Wake-ups of the main thread and CPU of the whole process while nothing happens.
void rest(const char* when, qint64 pid, int seconds)
{
    const Rest before = restSample(pid);
    pause(seconds);
    const Rest after = restSample(pid);
    double mainRate = 0;
    long long cpu = 0;
    for (const auto& [thread, values] : after.threads) {
        const auto found = before.threads.find(thread);
        const long switches = values.first - (found != before.threads.end() ? found->second.first : 0);
        const long long ns = values.second - (found != before.threads.end() ? found->second.second : 0);
        cpu += ns;
        const double rate = static_cast<double>(switches) / seconds;
        if (thread.startsWith(QLatin1String("main ")))
            mainRate = rate;
        std::printf("    %-48s %.2f wake-ups/s, %.2f ms CPU per 30 s\n", qPrintable(thread), rate,
                    static_cast<double>(ns) / 1e6 * 30.0 / seconds);
    }
    std::printf("%-52s main thread %.2f wake-ups/s, %.2f ms CPU per 30 s\n", when, mainRate,
                static_cast<double>(cpu) / 1e6 * 30.0 / seconds);
}

void pause(int seconds)
{
    eventually([] { return false; }, seconds * 1000);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication app(argc, argv);
    const int idle = argc > 1 ? std::atoi(argv[1]) : 30;
    const int busy = argc > 2 ? std::atoi(argv[2]) : 60;
    const QString settings = QStringLiteral("[General]\nsession.closedLid=false\nsession.length=3600\n");

    {
        Desktop desktop;
        desktop.buses().startService({QStringLiteral("/usr/bin/python3"), inhibitors}, QStringLiteral("org.tavlin.Test"), false);
        WatcherStandIn watcher(desktop.buses().session(QStringLiteral("host")));
        desktop.writeSettings(settings);
        QElapsedTimer clock;
        clock.start();
        QProcess& tavlin = desktop.launch({QStringLiteral("--launched-at-login")});
        eventually([&] { return !watcher.items.isEmpty(); });
        std::printf("%-52s %lld ms\n", "exec to StatusNotifierItem registered", static_cast<long long>(clock.elapsed()));
        pause(5);
        rest(qPrintable(QStringLiteral("at rest at login, no window, over %1 s").arg(idle)), tavlin.processId(), idle);
        memory(qPrintable(QStringLiteral("at login, no window, after %1 s").arg(idle + 5)), tavlin.processId());

        const QString item = watcher.items.value(0);
        watcher.call(item, QStringLiteral("Activate"), QPoint(1200, 10));
        eventually([&] { return !desktop.tavlinWindows().isEmpty(); });
        pause(1);
        watcher.call(item, QStringLiteral("Activate"), QPoint(1200, 10));
        eventually([&] { return desktop.tavlinWindows().isEmpty(); });
        pause(3);
        memory("after the panel was opened and closed", tavlin.processId());

        ApplicationBus::activateAction(desktop.buses().session(QStringLiteral("client")), QStringLiteral("app.tavlin"),
                                       QStringLiteral("window"));
        eventually([&] { return desktop.visibleWindows(QStringLiteral("^Tavlin$")).size() == 1; });
        pause(1);
        desktop.closeWindow(desktop.visibleWindows(QStringLiteral("^Tavlin$")).value(0));
        eventually([&] { return desktop.visibleWindows(QStringLiteral("^Tavlin$")).isEmpty(); });
        pause(5);
        memory("after the main window too was opened and closed", tavlin.processId());
        rest(qPrintable(QStringLiteral("at rest after the window was closed, over %1 s").arg(idle)), tavlin.processId(),
             idle);
    }
    {
        Desktop desktop;
        desktop.startTray();
        QElapsedTimer clock;
        clock.start();
        desktop.launch({QStringLiteral("--launched-at-login")});
        eventually([&] { return desktop.tavlinWindows().size() == 1; });
        std::printf("%-52s %lld ms\n", "exec to the icon docked in an XEmbed tray", static_cast<long long>(clock.elapsed()));
    }
    {
        Desktop desktop;
        QElapsedTimer clock;
        clock.start();
        desktop.launch();
        eventually([&] { return desktop.visibleWindows(QStringLiteral("^Tavlin$")).size() == 1; });
        std::printf("%-52s %lld ms\n", "exec to the main window mapped", static_cast<long long>(clock.elapsed()));
    }
    {
        Desktop desktop;
        desktop.buses().startService({QStringLiteral("/usr/bin/python3"), inhibitors}, QStringLiteral("org.tavlin.Test"), false);
        // The system bus of a desktop: logind and systemd's manager answer there.
        const QString python = QStringLiteral("/usr/bin/python3");
        desktop.buses().startService({python, QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--template"),
                                      QStringLiteral("logind")},
                                     QStringLiteral("org.freedesktop.login1"), true);
        desktop.buses().startService({python, QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--template"),
                                      QStringLiteral("systemd")},
                                     QStringLiteral("org.freedesktop.systemd1"), true);
        QDBusMessage add = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.systemd1"),
                                                          QStringLiteral("/org/freedesktop/systemd1"),
                                                          QStringLiteral("org.freedesktop.DBus.Mock"), QStringLiteral("AddMethod"));
        add << QStringLiteral("org.freedesktop.systemd1.Manager") << QStringLiteral("GetUnitFileState") << QStringLiteral("s")
            << QStringLiteral("s") << QStringLiteral("ret = 'disabled'");
        desktop.buses().system(QStringLiteral("mock")).call(add);
        desktop.startTray();
        desktop.writeSettings(settings + QStringLiteral("launch.startSession=true\n"));
        QProcess& tavlin = desktop.launch({QStringLiteral("--launched-at-login")});
        eventually([&] { return desktop.tavlinWindows().size() == 1; });
        pause(3);
        std::map<QString, long> before, after;
        const auto [ticks0, switches0] = activity(tavlin.processId(), &before);
        pause(busy);
        const auto [ticks1, switches1] = activity(tavlin.processId(), &after);
        for (const auto& [thread, n] : after)
            std::printf("    %-48s %.2f wake-ups/s\n", qPrintable(thread), static_cast<double>(n - before[thread]) / busy);
        const double hz = static_cast<double>(sysconf(_SC_CLK_TCK));
        std::printf("%-52s %.3f %% of a core, %.2f wake-ups/s\n",
                    qPrintable(QStringLiteral("during a session, over %1 s").arg(busy)),
                    100.0 * static_cast<double>(ticks1 - ticks0) / hz / busy,
                    static_cast<double>(switches1 - switches0) / busy);
        memory("during a session, no window", tavlin.processId());
    }
    return 0;
}
