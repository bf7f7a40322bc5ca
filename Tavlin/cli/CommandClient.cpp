#include "cli/CommandClient.h"

#include "Translations.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QEventLoop>
#include <QProcess>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tavlin {

namespace {

// How long a started instance may take to appear on the bus, and a call to be answered (a
// start waits for the closed-lid work, which the instance bounds itself).
constexpr int appearGuard = 20000;
constexpr int callTimeout = 30000;

// Receives the instance's Ended signal.
class EndedListener final : public QObject {
    Q_OBJECT

public:
    QString text;
    bool ended = false;

public slots:
    void onEnded(const QString& reason, const QString& why)
    {
        Q_UNUSED(reason)
        ended = true;
        text = why;
        emit happened();
    }

signals:
    void happened();
};

} // namespace

CommandClient::CommandClient(Instance instance, std::ostream& out, std::ostream& err)
    : instance_(std::move(instance)), out_(out), err_(err)
{
}

void CommandClient::printText(const QString& text, std::ostream& stream)
{
    if (!text.isEmpty())
        stream << text.toStdString() << '\n';
}

bool CommandClient::reachInstance()
{
    QDBusConnection& bus = instance_.bus;
    if (!bus.isConnected()) {
        err_ << "tavlin: no session bus: " << bus.lastError().message().toStdString() << '\n';
        return false;
    }
    if (bus.interface()->isServiceRegistered(instance_.clientID))
        return true;
    // Started in the tray, without its window; its streams are not ours, so that a script
    // reading our output is not kept waiting by it.
    QDBusServiceWatcher watcher(instance_.clientID, bus, QDBusServiceWatcher::WatchForRegistration);
    QEventLoop loop;
    QObject::connect(&watcher, &QDBusServiceWatcher::serviceRegistered, &loop, &QEventLoop::quit);
    QProcess process;
    process.setProgram(instance_.executable);
    process.setArguments({QStringLiteral("--no-window")});
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    if (!process.startDetached()) {
        err_ << "tavlin: cannot start " << instance_.executable.toStdString() << '\n';
        return false;
    }
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
    guard.start(appearGuard);
    if (!bus.interface()->isServiceRegistered(instance_.clientID))
        loop.exec();
    if (bus.interface()->isServiceRegistered(instance_.clientID))
        return true;
    err_ << "tavlin: Tavlin did not start\n";
    return false;
}

std::optional<std::pair<int, QString>> CommandClient::call(const QString& method, const QVariantList& arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall(instance_.clientID, instance_.objectPath,
                                                          QStringLiteral("app.tavlin.Session1"), method);
    message.setArguments(arguments);
    const QDBusMessage reply = instance_.bus.call(message, QDBus::Block, callTimeout);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        err_ << "tavlin: " << reply.errorMessage().toStdString() << '\n';
        return std::nullopt;
    }
    const QVariantList values = reply.arguments();
    if (values.size() < 2)
        return std::pair<int, QString>{ExitStatus::active, {}};
    return std::pair<int, QString>{values[0].toInt(), values[1].toString()};
}

int CommandClient::run(const CommandLine& line)
{
    using Verb = CommandLine::Verb;
    if (line.verb == Verb::help) {
        out_ << CommandLine::help("tavlin");
        return 0;
    }
    if (!reachInstance())
        return ExitStatus::error;
    switch (line.verb) {
    case Verb::start: {
        const QString length = line.length ? QString::fromStdString(CommandLine::lengthName(*line.length)) : QString();
        const auto answer = call(QStringLiteral("Start"), {length});
        if (!answer)
            return ExitStatus::error;
        printText(answer->second, err_);
        if (answer->first == ExitStatus::error && answer->second.isEmpty())
            err_ << "tavlin: the session did not start\n";
        return answer->first;
    }
    case Verb::stop: {
        const auto answer = call(QStringLiteral("Stop"));
        return answer ? ExitStatus::active : ExitStatus::error;
    }
    case Verb::status: {
        const auto answer = call(QStringLiteral("Status"));
        if (!answer)
            return ExitStatus::error;
        printText(answer->second, out_);
        return answer->first;
    }
    case Verb::whileRunning:
        return runWhile(line.command);
    default:
        return ExitStatus::error;
    }
}

int CommandClient::runWhile(const std::vector<std::string>& command)
{
    QDBusConnection& bus = instance_.bus;
    EndedListener listener;
    bus.connect(instance_.clientID, instance_.objectPath, QStringLiteral("app.tavlin.Session1"), QStringLiteral("Ended"),
                &listener, SLOT(onEnded(QString, QString)));
    // The instance holds the session while our bus name lives: whatever ends this process ends
    // the hold, as a closed descriptor ends a logind lock.
    const auto answer = call(QStringLiteral("Hold"));
    if (!answer)
        return ExitStatus::error;
    if (answer->first != ExitStatus::active) {
        printText(answer->second, err_);
        return answer->first;
    }
    printText(answer->second, err_); // a closed-lid warning: the session runs without it

    // The terminal's Ctrl-C and Ctrl-\ are for the command; we wait for it, as a shell does.
    struct sigaction ignore {}, oldInt {}, oldQuit {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &oldInt);
    sigaction(SIGQUIT, &ignore, &oldQuit);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGQUIT);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    std::vector<char*> argv;
    for (const std::string& word : command)
        argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, argv[0], nullptr, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);

    int status = 0;
    if (spawned != 0) {
        err_ << "tavlin: " << command.front() << ": " << std::strerror(spawned) << '\n';
        status = spawned == ENOENT ? ExitStatus::notFound : ExitStatus::notRunnable;
    } else {
        const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, child, 0));
        QEventLoop loop;
        bool told = false;
        const auto tell = [&](const QString& why) {
            if (told)
                return;
            told = true;
            err_ << localized("Сеанс завершився, команда працює далі: %1").arg(why).toStdString() << '\n';
        };
        QObject::connect(&listener, &EndedListener::happened, &loop, [&] { tell(listener.text); });
        QDBusServiceWatcher gone(instance_.clientID, bus, QDBusServiceWatcher::WatchForUnregistration);
        QObject::connect(&gone, &QDBusServiceWatcher::serviceUnregistered, &loop,
                         [&] { tell(localized("Tavlin завершив роботу.")); });
        std::unique_ptr<QSocketNotifier> exited;
        if (pidfd >= 0) {
            exited = std::make_unique<QSocketNotifier>(pidfd, QSocketNotifier::Read);
            QObject::connect(exited.get(), &QSocketNotifier::activated, &loop, &QEventLoop::quit);
            loop.exec();
            ::close(pidfd);
        }
        int raw = 0;
        while (::waitpid(child, &raw, 0) < 0 && errno == EINTR) {
        }
        status = WIFEXITED(raw) ? WEXITSTATUS(raw) : WIFSIGNALED(raw) ? 128 + WTERMSIG(raw) : ExitStatus::error;
    }
    sigaction(SIGINT, &oldInt, nullptr);
    sigaction(SIGQUIT, &oldQuit, nullptr);
    if (!listener.ended)
        call(QStringLiteral("Release"));
    return status;
}

} // namespace tavlin

#include "CommandClient.moc"
