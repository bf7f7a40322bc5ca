#include "cli/CommandClient.h"

#include "Translations.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QEventLoop>
#include <QProcess>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <limits>
#include <poll.h>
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
constexpr int unlimited = std::numeric_limits<int>::max();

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
    // A start or a hold answers once its outcome is settled, which may take an administrator's
    // prompt: no time-out of ours. The bus answers with an error if the instance goes away.
    const bool settles = method != QLatin1String("Status");
    // Answered through the loop, so that the signals sent before the reply are delivered
    // before it too (a blocking call takes the reply out of turn).
    QDBusPendingCallWatcher watcher(instance_.bus.asyncCall(message, settles ? unlimited : callTimeout));
    if (!watcher.isFinished()) {
        QEventLoop loop;
        QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
        loop.exec();
    }
    const QDBusMessage reply = watcher.reply();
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
    // The process is looked at before anything starts: a wrong id starts nothing.
    int pidfd = -1;
    if (line.verb == Verb::pid) {
        pidfd = watch(line.pid);
        if (pidfd < 0)
            return ExitStatus::error;
    }
    const struct Closer {
        int fd;
        ~Closer()
        {
            if (fd >= 0)
                ::close(fd);
        }
    } closer{pidfd};
    if (!reachInstance())
        return ExitStatus::error;
    switch (line.verb) {
    case Verb::start: {
        const QString length = line.length ? QString::fromStdString(CommandLine::lengthName(*line.length)) : QString();
        const auto answer = call(QStringLiteral("Start"), {length});
        if (!answer)
            return ExitStatus::error;
        printText(answer->second, err_);
        if (answer->first == ExitStatus::refused && answer->second.isEmpty())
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
    case Verb::pid:
        return holdWhileRunning(line, pidfd);
    default:
        return ExitStatus::error;
    }
}

int CommandClient::watch(int pid)
{
    // The shell that waits for us would wait for ever, and so would we.
    if (pid == ::getpid() || pid == ::getppid()) {
        err_ << "tavlin: process " << pid << " waits for tavlin itself\n";
        return -1;
    }
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0));
    if (pidfd < 0) {
        const int why = errno;
        if (why == ESRCH)
            err_ << "tavlin: no process " << pid << '\n';
        else
            err_ << "tavlin: cannot watch process " << pid << ": " << std::strerror(why) << '\n';
        return -1;
    }
    // A process that has ended but is not yet reaped still has its id: nothing to wait for.
    pollfd ended{pidfd, POLLIN, 0};
    if (::poll(&ended, 1, 0) > 0) {
        err_ << "tavlin: process " << pid << " has ended already\n";
        ::close(pidfd);
        return -1;
    }
    return pidfd;
}

int CommandClient::holdWhileRunning(const CommandLine& line, int pidfd)
{
    const bool command = line.verb == CommandLine::Verb::whileRunning;
    QDBusConnection& bus = instance_.bus;
    EndedListener listener;
    bus.connect(instance_.clientID, instance_.objectPath, QStringLiteral("app.tavlin.Session1"), QStringLiteral("Ended"),
                &listener, SLOT(onEnded(QString, QString)));
    // The instance holds the session while our bus name lives: whatever ends this process ends
    // the hold, as a closed descriptor ends a logind lock.
    const auto answer = call(QStringLiteral("Hold"));
    if (!answer)
        return ExitStatus::error;
    printText(answer->second, err_); // a refusal, or why the closed lid is not covered
    if (answer->first != ExitStatus::active && answer->first != ExitStatus::lidNotCovered) {
        if (answer->second.isEmpty())
            err_ << "tavlin: the session did not start\n";
        return answer->first;
    }
    // The end of a session that was stopping when we asked came before the answer: not ours.
    listener.ended = false;

    // The terminal's Ctrl-C and Ctrl-\ are for the command; we wait for it, as a shell does.
    struct sigaction ignore {}, oldInt {}, oldQuit {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    if (command) {
        sigaction(SIGINT, &ignore, &oldInt);
        sigaction(SIGQUIT, &ignore, &oldQuit);
    }
    pid_t child = 0;
    int status = 0;
    bool running = true;
    if (command) {
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t defaults;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGINT);
        sigaddset(&defaults, SIGQUIT);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
        std::vector<char*> argv;
        for (const std::string& word : line.command)
            argv.push_back(const_cast<char*>(word.c_str()));
        argv.push_back(nullptr);
        const int spawned = posix_spawnp(&child, argv[0], nullptr, &attributes, argv.data(), environ);
        posix_spawnattr_destroy(&attributes);
        if (spawned != 0) {
            err_ << "tavlin: " << line.command.front() << ": " << std::strerror(spawned) << '\n';
            status = spawned == ENOENT ? ExitStatus::notFound : ExitStatus::notRunnable;
            running = false;
        } else {
            pidfd = static_cast<int>(::syscall(SYS_pidfd_open, child, 0));
        }
    }

    bool told = false;
    if (running) {
        QEventLoop loop;
        const QString goesOn = command ? localized("Сеанс завершився, команда працює далі: %1")
                                       : localized("Сеанс завершився, процес працює далі: %1");
        const auto tell = [&](const QString& why) {
            if (told)
                return;
            told = true;
            err_ << goesOn.arg(why).toStdString() << '\n';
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
            exited.reset();
        }
        if (command) {
            if (pidfd >= 0)
                ::close(pidfd);
            int raw = 0;
            while (::waitpid(child, &raw, 0) < 0 && errno == EINTR) {
            }
            status = WIFEXITED(raw) ? WEXITSTATUS(raw) : WIFSIGNALED(raw) ? 128 + WTERMSIG(raw) : ExitStatus::error;
        }
    }
    if (command) {
        sigaction(SIGINT, &oldInt, nullptr);
        sigaction(SIGQUIT, &oldQuit, nullptr);
    }
    if (!listener.ended)
        call(QStringLiteral("Release"));
    // A command that failed says so itself; else whether it was kept awake as asked.
    if (status != 0)
        return status;
    if (!command && told)
        return ExitStatus::none;
    return answer->first;
}

} // namespace tavlin

#include "CommandClient.moc"
