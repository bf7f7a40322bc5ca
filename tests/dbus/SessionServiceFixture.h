#pragma once

// The command line's session object on a private session bus, with the engine behind it over
// stand-ins in virtual time; callers on connections of their own, or real `tavlin` processes.

#include "EngineFixture.h"
#include "PrivateBuses.h"
#include "TempDir.h"

#include "cli/SessionService.h"
#include "power/SleepHolders.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <limits>

namespace tavlin::testing {

inline bool until(const std::function<bool()>& condition, FakeClock* clock = nullptr)
{
    for (int i = 0; i < 1000 && !condition(); ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (clock)
            clock->advance(0.01);
        QThread::msleep(2);
    }
    return condition();
}

// The session object on one connection and the engine behind it; callers on connections of their own.
class SessionServiceTest : public EngineTest {
protected:
    SessionServiceTest() : holders(buses.system(QStringLiteral("holders")), dir.dir.path().toStdString())
    {
        EXPECT_TRUE(buses.startService({QStringLiteral("/usr/bin/python3"), "-m", "dbusmock", "--template", "logind"},
                                       "org.freedesktop.login1", true));
        service = std::make_unique<SessionService>(buses.session(QStringLiteral("service")), QStringLiteral("/app/tavlin/Session"),
                                                   SessionService::Parts{[this]() -> SessionController& { return engine(); },
                                                                         [this]() -> Preferences& { return preferences; },
                                                                         [this]() -> SleepHolders& { return holders; },
                                                                         [this]() -> Clock& { return clock; }});
    }
    ~SessionServiceTest() override
    {
        for (auto& client : clients) {
            if (client->state() != QProcess::NotRunning) {
                client->kill();
                client->waitForFinished(3000);
            }
        }
        service.reset();
    }

    // A call from the connection `caller`: its status and text once answered.
    std::pair<int, QString> call(const QString& caller, const QString& method, const QVariantList& arguments = {})
    {
        QDBusMessage message = QDBusMessage::createMethodCall(buses.session(QStringLiteral("service")).baseService(),
                                                              QStringLiteral("/app/tavlin/Session"),
                                                              QStringLiteral("app.tavlin.Session1"), method);
        message.setArguments(arguments);
        QDBusPendingCall pending = buses.session(caller).asyncCall(message);
        EXPECT_TRUE(until([&] { return pending.isFinished(); }, &clock)) << method.toStdString();
        const QDBusMessage reply = pending.reply();
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        const QVariantList values = reply.arguments();
        if (values.size() < 2)
            return {-1, {}};
        return {values[0].toInt(), values[1].toString()};
    }

    // A holder in a process of its own, gone once answered, as a killed `tavlin --while` is.
    void holdFromAProcessThatEnds()
    {
        QProcess process;
        process.setProcessEnvironment(buses.environment());
        process.start(QStringLiteral("dbus-send"),
                      {QStringLiteral("--session"), QStringLiteral("--print-reply"),
                       QStringLiteral("--dest=") + buses.session(QStringLiteral("service")).baseService(),
                       QStringLiteral("/app/tavlin/Session"), QStringLiteral("app.tavlin.Session1.Hold")});
        EXPECT_TRUE(until([&] { return process.state() == QProcess::NotRunning; }, &clock));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    }

    // A call from `caller`, left to be answered while the test moves time on.
    QDBusPendingCall send(const QString& caller, const QString& method, const QVariantList& arguments = {})
    {
        QDBusMessage message = QDBusMessage::createMethodCall(buses.session(QStringLiteral("service")).baseService(),
                                                              QStringLiteral("/app/tavlin/Session"),
                                                              QStringLiteral("app.tavlin.Session1"), method);
        message.setArguments(arguments);
        return buses.session(caller).asyncCall(message, std::numeric_limits<int>::max());
    }
    static std::pair<int, QString> answerOf(const QDBusPendingCall& pending)
    {
        const QVariantList values = pending.reply().arguments();
        if (values.size() < 2)
            return {-1, pending.reply().errorMessage()};
        return {values[0].toInt(), values[1].toString()};
    }

    // Runs the main loop for `ms` of real time without moving the virtual clock: whatever
    // waits for a timer still waits, the rest (processes, bus traffic) goes on.
    static void pump(int ms)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < ms) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::msleep(2);
        }
    }

    // A real `tavlin` (the command line, TAVLIN_EXECUTABLE) against this session object, which
    // takes the instance's bus name for it.
    QProcess& tavlin(const QStringList& arguments)
    {
        QDBusConnection bus = buses.session(QStringLiteral("service"));
        if (!bus.interface()->isServiceRegistered(QStringLiteral("app.tavlin"))) {
            EXPECT_TRUE(bus.registerService(QStringLiteral("app.tavlin")));
        }
        QProcessEnvironment env = buses.environment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.dir.path());
        env.insert(QStringLiteral("LANGUAGE"), QStringLiteral("en"));
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(env);
        process->setWorkingDirectory(dir.dir.path());
        process->start(QStringLiteral(TAVLIN_EXECUTABLE), arguments);
        EXPECT_TRUE(process->waitForStarted(5000));
        clients.push_back(std::move(process));
        return *clients.back();
    }
    struct Outcome {
        int status = -1;
        QString err;
    };
    // Waits for a `tavlin` to end, moving virtual time on as it waits (a stop's give-back, the
    // closed-lid pauses), `stepMs` of it each round.
    Outcome finish(QProcess& process, long long stepMs = 10)
    {
        QElapsedTimer timer;
        timer.start();
        while (process.state() != QProcess::NotRunning && timer.elapsed() < 30000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            clock.advance(static_cast<double>(stepMs) / 1000.0, stepMs);
            QThread::msleep(2);
        }
        Outcome outcome;
        if (process.state() == QProcess::NotRunning && process.exitStatus() == QProcess::NormalExit)
            outcome.status = process.exitCode();
        outcome.err = QString::fromUtf8(process.readAllStandardError());
        return outcome;
    }

    PrivateBuses buses;
    SleepHolders holders;
    std::unique_ptr<SessionService> service;
    std::vector<std::unique_ptr<QProcess>> clients;
    FakeService& registration = EngineTest::service; // the daemon's registration, as the engine sees it

};

} // namespace tavlin::testing
