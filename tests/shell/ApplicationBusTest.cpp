/*
 * Checks on a private session bus how one running program owns the application's name and how
 * others hand their requests to it. claim() takes the name or says why it could not, while the
 * static activate() and activateAction() call the owner from another connection. The bus counts
 * ownership by connection, so each party here gets a named connection of its own.
 */
#include "ApplicationBus.h"

#include "Desktop.h"
#include "PrivateBuses.h"

#include <QDBusConnectionInterface>

#include <gtest/gtest.h>

using namespace tavlin;
using namespace tavlin::testing;

TEST(ApplicationBus, PathFollowsTheClientIdentifier)
{
    // Dots become slashes, and the hyphen becomes an underscore because a D-Bus object path may
    // hold only letters, digits and underscores between its slashes.
    const std::pair<QString, QString> cases[] = {
        {"app.tavlin", "/app/tavlin"},
        {"org.example.Tavlin", "/org/example/Tavlin"},
        {"org.example.my-app", "/org/example/my_app"},
    };
    for (const auto& [id, path] : cases)
        EXPECT_EQ(ApplicationBus::objectPath(id), path) << id.toStdString();
}

TEST(ApplicationBus, OneOwnerTheOthersHandOver)
{
    PrivateBuses buses;
    ApplicationBus first(buses.session(QStringLiteral("first")), QStringLiteral("app.tavlin"));
    int activations = 0;
    QVariantList given;
    // The callbacks are in place before claim(), because calls can come in as soon as the name is
    // owned.
    first.setActivate([&] { ++activations; });
    first.addAction(QStringLiteral("window"), [&](const QVariantList& parameters) { given = parameters; });
    ASSERT_EQ(first.claim(), ApplicationBus::Claim::owned);

    ApplicationBus second(buses.session(QStringLiteral("second")), QStringLiteral("app.tavlin"));
    EXPECT_EQ(second.claim(), ApplicationBus::Claim::taken);

    QDBusConnection client = buses.session(QStringLiteral("client"));
    EXPECT_TRUE(ApplicationBus::activate(client, QStringLiteral("app.tavlin")));
    // The owner lives in this same test, so its callback may need a turn of the event loop after
    // the call has returned.
    EXPECT_TRUE(eventually([&] { return activations == 1; }));
    EXPECT_TRUE(ApplicationBus::activateAction(client, QStringLiteral("app.tavlin"), QStringLiteral("window"),
                                               {QStringLiteral("general"), 3}));
    EXPECT_TRUE(eventually([&] { return given.size() == 2; }));
    // The string and the number arrive in the order given.
    EXPECT_EQ(given.value(0).toString(), QStringLiteral("general"));
    EXPECT_EQ(given.value(1).toInt(), 3);
    // An unknown verb is refused, and the known ones keep working.
    EXPECT_FALSE(ApplicationBus::activateAction(client, QStringLiteral("app.tavlin"), QStringLiteral("nonsense")));
    // Sent without parameters, so `given` must go from the two earlier values to empty, which
    // shows that this call arrived.
    EXPECT_TRUE(ApplicationBus::activateAction(client, QStringLiteral("app.tavlin"), QStringLiteral("window")));
    EXPECT_TRUE(eventually([&] { return given.isEmpty(); }));
    // Actions do not count as activations: the one from activate() is still the only one.
    EXPECT_EQ(activations, 1);
}

TEST(ApplicationBus, NobodyToHandOverTo)
{
    PrivateBuses buses;
    QDBusConnection client = buses.session(QStringLiteral("client"));
    // With no owner on the bus both calls return false, which tells the caller that nobody took
    // the request.
    EXPECT_FALSE(ApplicationBus::activate(client, QStringLiteral("app.tavlin")));
    EXPECT_FALSE(ApplicationBus::activateAction(client, QStringLiteral("app.tavlin"), QStringLiteral("window")));
    // A connection that is not connected has no bus to claim on.
    ApplicationBus alone(QDBusConnection(QStringLiteral("never-connected")), QStringLiteral("app.tavlin"));
    EXPECT_EQ(alone.claim(), ApplicationBus::Claim::noBus);
}

TEST(ApplicationBus, TheNameIsFreeAgainWhenTheOwnerGoes)
{
    PrivateBuses buses;
    {
        ApplicationBus first(buses.session(QStringLiteral("gone")), QStringLiteral("app.tavlin"));
        ASSERT_EQ(first.claim(), ApplicationBus::Claim::owned);
    }
    // The block above has destroyed the first owner. The name is claimed here without waiting, so
    // it must have been given up by then.
    ApplicationBus next(buses.session(QStringLiteral("next")), QStringLiteral("app.tavlin"));
    EXPECT_EQ(next.claim(), ApplicationBus::Claim::owned);
}
