/*
 * Checks how Preferences maps its properties to keys in an INI file, and what it makes of missing,
 * odd or damaged values. The tests look from both sides: through the getters, and through a second
 * QSettings on the same file, or a prepared file, to see the stored form itself. The defaults are
 * listed once, in expectDefaults(), and the fresh, unreadable, garbled and reset stores are held
 * against that list.
 */
#include "Preferences.h"
#include "TempDir.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QSettings>

#include <gtest/gtest.h>

using namespace tavlin;
using tavlin::testing::TempDir;

namespace {

// The file is closed on return, so a Preferences made afterwards reads the complete text. A failed
// assertion here leaves only this helper, not the test that called it.
void writeFile(const QString& path, const QByteArray& text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

void expectDefaults(const Preferences& p)
{
    EXPECT_TRUE(p.closedLid());
    EXPECT_FALSE(p.keepDisplayOn());
    EXPECT_EQ(p.length(), SessionLength::unlimited);
    EXPECT_FALSE(p.startOnLaunch());
    EXPECT_TRUE(p.showInDock());
    EXPECT_TRUE(p.showTimeInMenuBar());
    EXPECT_TRUE(p.notifyAutoStop());
    EXPECT_FALSE(p.notifyLidReport());
    EXPECT_EQ(p.stopBelow(), 10);
    EXPECT_EQ(p.displayBelow(), 0);
    EXPECT_TRUE(p.stopOnOverheat());
    EXPECT_FALSE(p.stopWhenLidOpens());
    EXPECT_FALSE(p.stopOnBattery());
}

} // namespace

TEST(Preferences, FreshStoreGivesDefaultsAndWritesNothing)
{
    TempDir dir;
    const QString path = dir.file("tavlin.conf");
    Preferences p(path);
    expectDefaults(p);
    EXPECT_EQ(p.policy(), (SafetyPolicy{10, 0, true, false, false}));
    EXPECT_FALSE(QFile::exists(path)) << "reading writes nothing";
    // The keys are counted because the reset test goes through this list: a preference missing
    // from it would not be checked there.
    EXPECT_EQ(Preferences::allKeys().size(), 13);
}

TEST(Preferences, EveryPropertyPersistsUnderItsKeyInItsStoredForm)
{
    TempDir dir;
    const QString path = dir.file("tavlin.conf");
    {
        Preferences p(path);
        // The values set here all differ from the defaults, so a setter that wrote nothing, or
        // wrote under another key, cannot pass unnoticed.
        p.setClosedLid(false);
        p.setKeepDisplayOn(true);
        p.setLength(SessionLength::hours2);
        p.setStartOnLaunch(true);
        p.setShowInDock(false);
        p.setShowTimeInMenuBar(false);
        p.setNotifyAutoStop(false);
        p.setNotifyLidReport(true);
        p.setStopBelow(25);
        p.setDisplayBelow(30);
        p.setStopOnOverheat(false);
        p.setStopWhenLidOpens(true);
        p.setStopOnBattery(true);
    }
    QSettings raw(path, QSettings::IniFormat);
    struct Row {
        const char* key;
        const char* stored;
    };
    // Booleans are stored as words and the length in seconds, so two hours are 7200. Changing a
    // key or a form would orphan the settings that users already have.
    const Row rows[] = {
        {"session.closedLid", "false"},        {"session.keepDisplayOn", "true"},
        {"session.length", "7200"},            {"launch.startSession", "true"},
        {"appearance.showInDock", "false"},    {"appearance.showTimeInMenuBar", "false"},
        {"notifications.autoStop", "false"},   {"notifications.lidReport", "true"},
        {"battery.stopBelow", "25"},           {"battery.displayBelow", "30"},
        {"safety.stopOnOverheat", "false"},    {"session.stopWhenLidOpens", "true"},
        {"session.stopOnBattery", "true"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(raw.value(row.key).toString(), row.stored) << row.key;

    Preferences again(path);
    EXPECT_EQ(again.length(), SessionLength::hours2);
    // In the policy, 25 and 30 are the two battery limits, and the first Boolean is the one for
    // overheating.
    EXPECT_EQ(again.policy(), (SafetyPolicy{25, 30, false, true, true}));
    EXPECT_FALSE(again.closedLid());
    EXPECT_TRUE(again.notifyLidReport());
}

TEST(Preferences, StoredValuesOutsideTheChoicesAndBadInput)
{
    TempDir dir;
    const QString path = dir.file("tavlin.conf");
    // The two numbers are treated differently: a length of 1234 is not among the choices and reads
    // as unlimited, while a limit of 7 is not among them either and is used as it is.
    writeFile(path, "[General]\n"
                    "session.length=1234\n"
                    "battery.stopBelow=7\n"
                    "battery.displayBelow=lots\n"
                    "session.closedLid=0\n"
                    "session.keepDisplayOn=1\n"
                    "session.stopOnBattery=maybe\n"
                    "other.key=kept\n");
    Preferences p(path);
    EXPECT_EQ(p.length(), SessionLength::unlimited);
    EXPECT_EQ(p.stopBelow(), 7);
    EXPECT_EQ(p.policy().stopBelow, 7) << "used unclamped";
    EXPECT_EQ(p.displayBelow(), 0) << "not a number: the default";
    EXPECT_FALSE(p.closedLid()) << "\"0\" converts";
    EXPECT_TRUE(p.keepDisplayOn()) << "\"1\" converts";
    EXPECT_FALSE(p.stopOnBattery()) << "not a Boolean: the default";

    // Writing one preference must leave the others alone, so the odd length and the unknown key
    // are still in the file afterwards.
    p.setStopOnOverheat(false);
    QSettings raw(path, QSettings::IniFormat);
    EXPECT_EQ(raw.value("session.length").toString(), "1234") << "kept until the user picks";
    EXPECT_EQ(raw.value("other.key").toString(), "kept");
    p.setLength(SessionLength::hour1);
    // Brings this second QSettings up to date with the file before it is read again.
    raw.sync();
    EXPECT_EQ(raw.value("session.length").toString(), "3600");
}

TEST(Preferences, UnreadableOrTruncatedFilesGiveDefaults)
{
    TempDir dir;
    // A directory where the file should be: nothing can be read or written.
    const QString blocked = dir.file("blocked.conf");
    ASSERT_TRUE(QDir().mkpath(blocked));
    Preferences unreadable(blocked);
    expectDefaults(unreadable);
    unreadable.setStopBelow(20); // must not crash
    // The value cannot reach the disk, but it still holds for as long as this object lives.
    EXPECT_EQ(unreadable.stopBelow(), 20);

    const QString truncated = dir.file("truncated.conf");
    // The last line breaks off before its equals sign. The complete lines before it still count,
    // and the length falls back to its default.
    writeFile(truncated, "[General]\nbattery.stopBelow=30\nsession.closedLid=false\nsession.len");
    Preferences cut(truncated);
    EXPECT_EQ(cut.stopBelow(), 30);
    EXPECT_FALSE(cut.closedLid());
    EXPECT_EQ(cut.length(), SessionLength::unlimited);

    const QString binary = dir.file("binary.conf");
    // The length is given because the text starts with a zero byte, which would otherwise end it
    // at once.
    writeFile(binary, QByteArray("\x00\xff\xfe[General\n=\n\x01\x02", 14));
    Preferences garbage(binary);
    expectDefaults(garbage);
}

TEST(Preferences, SettersAlwaysAnnounceAndWrite)
{
    TempDir dir;
    const QString path = dir.file("tavlin.conf");
    Preferences p(path);
    QSignalSpy spy(&p, &Preferences::closedLidChanged);
    // Even an equal value is written and announced. After this call the key is in the file, where
    // before the value was only the default.
    p.setClosedLid(true); // equal to the current value
    EXPECT_EQ(spy.count(), 1);
    EXPECT_TRUE(QSettings(path, QSettings::IniFormat).contains("session.closedLid"));
}

TEST(Preferences, ResetRemovesEveryKeyAndAnnounces)
{
    TempDir dir;
    const QString path = dir.file("tavlin.conf");
    Preferences p(path);
    p.setClosedLid(false);
    p.setStopBelow(40);
    p.setLength(SessionLength::hours12);
    p.store().setValue("AppleLanguages", QStringList{"en"});
    // The spies are created after the setters above, so they count only the signals of reset().
    QSignalSpy lid(&p, &Preferences::closedLidChanged);
    QSignalSpy below(&p, &Preferences::stopBelowChanged);
    p.reset();
    expectDefaults(p);
    EXPECT_EQ(lid.count(), 1);
    EXPECT_EQ(below.count(), 1);
    QSettings raw(path, QSettings::IniFormat);
    // The keys must be gone, not rewritten with the default values.
    for (const QString& key : Preferences::allKeys())
        EXPECT_FALSE(raw.contains(key)) << key.toStdString();
    EXPECT_TRUE(raw.contains("AppleLanguages")) << "only the thirteen keys are removed";
}

TEST(Preferences, Choices)
{
    // The defaults, 10 and 0, are among their choices. A stored value need not be, as the 7 above
    // shows.
    EXPECT_EQ(Preferences::stopBelowChoices(), (std::vector<int>{0, 5, 10, 15, 20, 25, 30, 40, 50}));
    EXPECT_EQ(Preferences::displayBelowChoices(), (std::vector<int>{0, 10, 20, 30, 40, 50}));
}
