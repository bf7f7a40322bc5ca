/*
 * Pins down the exact wording of durations, clocks, reasons and reports in Ukrainian and English.
 * The texts depend on two things shared by the process, the installed language and the TZ
 * variable, so a test installs the language before it formats and leaves Ukrainian behind.
 * ZoneScope does the same for the zone, putting back what it found.
 */
#include "texts/Texts.h"
#include "Translations.h"

#include <cmath>

#include <gtest/gtest.h>


using namespace tavlin;

namespace {

// As std::string a text compares by content with the UTF-8 literals and is readable in a failure
// message.
std::string s(const QString& text)
{
    return text.toStdString();
}

} // namespace

// Part minutes round up and the least is one minute: 60.5 seconds gives 2 min, and 0 gives 1 min.
// A zero part is left out, so 7200 is "2 hr".
TEST(Texts, DurationsInBothLanguages)
{
    struct Case {
        double seconds;
        const char* uk;
        const char* en;
    };
    const Case cases[] = {
        {0, "1 хв", "1 min"}, {1, "1 хв", "1 min"}, {60, "1 хв", "1 min"},
        {60.5, "2 хв", "2 min"}, {7200, "2 год", "2 hr"}, {7260, "2 год і 1 хв", "2 hr, 1 min"},
        {5400, "1 год і 30 хв", "1 hr, 30 min"},
    };
    for (const Case& c : cases) {
        Translations::install("uk");
        EXPECT_EQ(s(Texts::duration(c.seconds)), c.uk) << c.seconds;
        Translations::install("en");
        EXPECT_EQ(s(Texts::duration(c.seconds)), c.en) << c.seconds;
    }
    Translations::install("uk");
}

// Unlike duration(), this shows seconds below an hour, with 1 sec as the least, even for a
// negative value. Rounding may carry into the hour: 7170 is 119.5 minutes, becomes 120 and reads
// "2 hr". Hours don't turn into days.
TEST(Texts, MeasuredInBothLanguages)
{
    struct Case {
        long long seconds;
        const char* uk;
        const char* en;
    };
    const Case cases[] = {
        {0, "1 с", "1 sec"}, {59, "59 с", "59 sec"}, {3725, "1 год і 2 хв", "1 hr, 2 min"}, {-4, "1 с", "1 sec"},
        {2, "2 с", "2 sec"}, {60, "1 хв", "1 min"}, {61, "1 хв і 1 с", "1 min, 1 sec"},
        {3599, "59 хв і 59 с", "59 min, 59 sec"},
        // From an hour on, two units: the seconds round into the minutes, halves up.
        {3600, "1 год", "1 hr"}, {3629, "1 год", "1 hr"}, {3630, "1 год і 1 хв", "1 hr, 1 min"},
        {3689, "1 год і 1 хв", "1 hr, 1 min"}, {3690, "1 год і 2 хв", "1 hr, 2 min"},
        {7169, "1 год і 59 хв", "1 hr, 59 min"}, {7170, "2 год", "2 hr"}, {90061, "25 год і 1 хв", "25 hr, 1 min"},
    };
    for (const Case& c : cases) {
        Translations::install("uk");
        EXPECT_EQ(s(Texts::measured(c.seconds)), c.uk) << c.seconds;
        Translations::install("en");
        EXPECT_EQ(s(Texts::measured(c.seconds)), c.en) << c.seconds;
    }
    Translations::install("uk");
}

TEST(Texts, LengthsClockAndSentences)
{
    Translations::install("uk");
    EXPECT_EQ(s(Texts::length(SessionLength::unlimited)), "Без обмеження");
    EXPECT_EQ(s(Texts::length(SessionLength::hour1)), "1 година");
    EXPECT_EQ(s(Texts::length(SessionLength::minutes30)), "30 хвилин");
    EXPECT_EQ(s(Texts::reason(StopReason::lowBattery, 15)), "Заряд знизився до 15%.");
    EXPECT_EQ(s(Texts::reason(StopReason::timer, 15)), "Час сеансу минув.");
    EXPECT_EQ(s(Texts::lidReport(LidReport::worked(3725))), "Із закритою кришкою комп’ютер працював щонайменше 1 год і 2 хв.");
    EXPECT_EQ(s(Texts::percent(20)), "20%");
    Translations::install("en");
    EXPECT_EQ(s(Texts::length(SessionLength::hour1)), "1 hour");
    EXPECT_EQ(s(Texts::length(SessionLength::hours12)), "12 hours");
    EXPECT_EQ(s(Texts::reason(StopReason::lowBattery, 15)), "The charge fell to 15%.");
    EXPECT_EQ(s(Texts::lidReport(LidReport::tooShort())), "The lid was closed too briefly to tell.");
    // The hour shown for this moment depends on the machine's zone, so the test asks just for some
    // text.
    EXPECT_EQ(s(Texts::time(0)).empty(), false);
    Translations::install("uk");

    // Hours and minutes, with part minutes rounded up: 59.1 gives 0:01. Zero stays 0:00 here,
    // negative values are held at 0:00, and 86399 becomes 24:00 rather than wrapping round.
    struct Clock {
        double seconds;
        const char* text;
    };
    for (const Clock& c : {Clock{-5, "0:00"}, Clock{0, "0:00"}, Clock{59.1, "0:01"}, Clock{3600, "1:00"},
                           Clock{3601, "1:01"}, Clock{43200, "12:00"}, Clock{86399, "24:00"}})
        EXPECT_EQ(s(Texts::clock(c.seconds)), c.text) << c.seconds;
}

// The system's zone as the process sees it; the previous value comes back at the end.
class ZoneScope {
public:
    // An unset variable and an empty one both read as an empty string, so had_ records which it
    // was.
    ZoneScope() : previous_(qEnvironmentVariable("TZ")), had_(qEnvironmentVariableIsSet("TZ")) {}
    // Also runs when a test ends early, so a changed zone doesn't reach the next test.
    ~ZoneScope()
    {
        if (had_)
            qputenv("TZ", previous_.toUtf8());
        else
            qunsetenv("TZ");
    }
    void set(const char* zone) { qputenv("TZ", zone); }

private:
    QString previous_;
    bool had_;
};

TEST(Texts, TimeOfDayFollowsTheInterfaceLanguage)
{
    ZoneScope zone;
    zone.set("UTC");
    // Subtracting the remainder goes back to midnight UTC: 1,800,000,000 less 28,800, then 15
    // hours and 4 minutes are added.
    const Date afternoon = 1'800'000'000.0 - std::fmod(1'800'000'000.0, 86400.0) + 15 * 3600 + 4 * 60;
    Translations::install("en");
    const std::string en = s(Texts::time(afternoon));
    Translations::install("uk");
    const std::string uk = s(Texts::time(afternoon));
    // The time and "PM" are looked for separately, so the kind of space between them doesn't
    // matter.
    EXPECT_NE(en.find("3:04"), std::string::npos) << en;
    EXPECT_NE(en.find("PM"), std::string::npos) << en << ": twelve-hour clock in English";
    EXPECT_EQ(uk, "15:04");
}

TEST(Texts, TimeOfDayFollowsAChangeOfTheSystemZone)
{
    ZoneScope zone;
    Translations::install("uk");
    const Date morning = 1'800'000'000.0 - std::fmod(1'800'000'000.0, 86400.0) + 8 * 3600; // 08:00 UTC in January
    const std::pair<const char*, const char*> cases[] = {
        {"Europe/Kyiv", "10:00"}, {"America/New_York", "03:00"}, {"UTC", "08:00"}, {"Asia/Kolkata", "13:30"}};
    // The moment stays the same while the zone changes within one process, so a zone remembered
    // from an earlier call would fail. New York is five hours behind UTC in winter: 08:00 becomes
    // 03:00.
    for (const auto& [name, expected] : cases) {
        zone.set(name);
        EXPECT_EQ(s(Texts::time(morning)), expected) << name;
    }
}
