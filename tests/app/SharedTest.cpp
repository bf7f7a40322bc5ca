/*
 * Checks that the shared login item's entry starts the canonical path of the running program,
 * which here is the test executable.
 */
#include "Shared.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace tavlin;

TEST(Shared, TheLoginItemStartsTheExecutableRunningNow)
{
    const QString running = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    const QString entry = Shared::loginItem().entryText();
    EXPECT_TRUE(entry.contains("Exec=\"" + running + "\" --launched-at-login\n")) << entry.toStdString();
}
