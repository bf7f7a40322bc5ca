#include "Desktop.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QThread>

#include <fcntl.h>
#include <unistd.h>

namespace tavlin::testing {

bool eventually(const std::function<bool()>& condition, int ms)
{
    QElapsedTimer watchdog;
    watchdog.start();
    while (!condition()) {
        if (watchdog.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    return true;
}

Desktop::Desktop()
{
    // Xvfb tells its display number on a descriptor of ours once it accepts clients.
    int pipe[2];
    if (::pipe(pipe) != 0)
        return;
    server_ = std::make_unique<QProcess>();
    server_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server_->setChildProcessModifier([write = pipe[1]] { ::fcntl(write, F_SETFD, 0); });
    server_->start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QString::number(pipe[1]),
                                            QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1280x800x24"),
                                            QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    ::close(pipe[1]);
    QByteArray number;
    char c = 0;
    while (::read(pipe[0], &c, 1) == 1 && c != '\n')
        number += c;
    ::close(pipe[0]);
    if (!number.isEmpty())
        display_ = QStringLiteral(":") + QString::fromLatin1(number);
    QDir(home_.path()).mkpath(QStringLiteral("config/tavlin"));
}

Desktop::~Desktop()
{
    for (auto& process : launched_) {
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished(3000);
        }
    }
    if (server_) {
        server_->terminate();
        server_->waitForFinished(3000);
    }
}

void Desktop::writeSettings(const QString& text) const
{
    QFile file(configFile());
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(text.toUtf8());
}

QProcessEnvironment Desktop::environment() const
{
    QProcessEnvironment env = buses_.environment();
    env.insert(QStringLiteral("DISPLAY"), display_);
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("HOME"), home_.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home_.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home_.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home_.filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    env.remove(QStringLiteral("LANGUAGE"));
    return env;
}

QProcess& Desktop::launch(const QStringList& arguments)
{
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(environment());
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start(QStringLiteral(TAVLIN_EXECUTABLE), arguments);
    process->waitForStarted(5000);
    launched_.push_back(std::move(process));
    return *launched_.back();
}

QString Desktop::run(const QString& program, const QStringList& arguments, int* status) const
{
    QProcess process;
    process.setProcessEnvironment(environment());
    process.start(program, arguments);
    process.waitForFinished(15000);
    if (status)
        *status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return QString::fromUtf8(process.readAllStandardOutput());
}

QStringList Desktop::visibleWindows(const QString& name) const
{
    return run(QStringLiteral("xdotool"),
               {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), name})
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

bool Desktop::nameOwned(const QString& name)
{
    QDBusConnection bus = buses_.session(QStringLiteral("desktop"));
    return bus.interface()->isServiceRegistered(name);
}

} // namespace tavlin::testing
