#include "Desktop.h"

#include <gtest/gtest.h>

using namespace tavlin::testing;

namespace {

const QString clientID = QStringLiteral("app.tavlin");

// The first Tavlin of the desktop, up once it owns its name.
QProcess& startFirst(Desktop& desktop, const QStringList& arguments = {})
{
    QProcess& first = desktop.launch(arguments);
    EXPECT_TRUE(eventually([&] { return desktop.nameOwned(clientID); }));
    return first;
}

int finish(QProcess& process, int ms = 10000)
{
    if (!process.waitForFinished(ms))
        return -1;
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
}

} // namespace

TEST(Launch, ASecondLaunchShowsTheHiddenMainWindowAndEnds)
{
    Desktop desktop;
    ASSERT_TRUE(desktop.ready());
    QProcess& first = startFirst(desktop, {QStringLiteral("--launched-at-login")});
    EXPECT_TRUE(desktop.visibleWindows(QStringLiteral("^Tavlin$")).isEmpty());

    QProcess& second = desktop.launch();
    EXPECT_EQ(finish(second), 0);
    EXPECT_TRUE(eventually([&] { return desktop.visibleWindows(QStringLiteral("^Tavlin$")).size() == 1; }));

    // With the window up, a third launch changes nothing.
    QProcess& third = desktop.launch();
    EXPECT_EQ(finish(third), 0);
    EXPECT_EQ(desktop.visibleWindows(QStringLiteral("^Tavlin$")).size(), 1);
    EXPECT_EQ(first.state(), QProcess::Running);
}

TEST(Launch, DiagnoseNeverHandsOver)
{
    Desktop desktop;
    ASSERT_TRUE(desktop.ready());
    QProcess& first = startFirst(desktop, {QStringLiteral("--launched-at-login")});
    int status = -1;
    const QString report = desktop.run(QStringLiteral(TAVLIN_EXECUTABLE), {QStringLiteral("--diagnose")}, &status);
    EXPECT_TRUE(report.startsWith(QStringLiteral("Tavlin: "))) << report.toStdString();
    EXPECT_EQ(report.count(QLatin1Char('\n')), 6);
    EXPECT_TRUE(desktop.visibleWindows(QStringLiteral("^Tavlin$")).isEmpty());
    EXPECT_EQ(first.state(), QProcess::Running);
}
