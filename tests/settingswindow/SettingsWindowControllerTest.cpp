/*
 * Drives SettingsWindowController with a recording surface in place of a window and a clock that
 * moves when a test advances it. show() makes the surface through the makeWindow dependency, pane
 * heights come in through reportHeight(), and the controller answers with calls on the surface,
 * which the tests count and compare. The fixture keeps a raw pointer to the surface that it hands
 * over, so that pointer is good for as long as the controller keeps the surface.
 */
#include "EngineFakes.h"

#include "SettingsWindowController.h"
#include "Translations.h"

#include <gtest/gtest.h>

using namespace tavlin;
using namespace tavlin::testing;

namespace {

// The window as the controller sees it: a frame of 80 above the panes on a screen of 1000.
class FakeSurface final : public SettingsSurface {
public:
    // One call of setContentHeight(). Comparing the whole list checks the height, the animation
    // and that no extra step was made.
    struct Resize {
        double height;
        bool animated;
        friend bool operator==(const Resize&, const Resize&) = default;
    };

    // Set by raise(); a test clears it by hand to play the user closing the window.
    bool shown = false;
    double height = SettingsWindowController::initialHeight;
    double chrome = 80;
    // Empty stands for a screen whose height is not known.
    std::optional<double> available = 1000;
    std::vector<Resize> resizes;
    int centred = 0;
    int raised = 0;
    int layouts = 0;

    bool visible() const override { return shown; }
    double contentHeight() const override { return height; }
    double chromeHeight() const override { return chrome; }
    std::optional<double> availableHeight() const override { return available; }
    void setContentHeight(double h, bool animated) override
    {
        // The new height holds at once even when the resize is animated, so the controller's next
        // comparison sees the final height.
        height = h;
        resizes.push_back({h, animated});
    }
    void centre() override { ++centred; }
    void raise() override
    {
        // Showing and raising are one call on this interface, so `raised` counts the first
        // appearance too.
        shown = true;
        ++raised;
    }
    void layout() override { ++layouts; }
};

class SettingsWindow : public ::testing::Test {
protected:
    SettingsWindow()
    {
        // Titles depend on the installed language, so each test starts in Ukrainian, and the
        // destructor puts it back after a test that installed another.
        Translations::install("uk");
        SettingsWindowController::Dependencies d;
        d.makeWindow = [this](SettingsWindowController&) {
            ++made;
            auto surface = std::make_unique<FakeSurface>();
            // Ownership leaves with the return value; the pointer is kept for the test to look at.
            window = surface.get();
            return surface;
        };
        d.clock = &clock;
        // Reads the fixture's field at each call, so a test can flip it between two resizes.
        d.reduceMotion = [this] { return reduceMotion; };
        d.becameActive = [this] { ++refreshes; };
        controller = std::make_unique<SettingsWindowController>(std::move(d));
    }
    ~SettingsWindow() override { Translations::install("uk"); }

    void report(double height, SettingsTab tab)
    {
        controller->reportHeight(height, indexOf(tab));
        settle();
    }
    // Opens the window on `tab` with each pane measured as given.
    void open(SettingsTab tab, std::map<SettingsTab, double> heights)
    {
        // `tab` itself needs a height in the map: the clock stands still here, so the fallback
        // cannot bring the window up and the assertion below would fail.
        controller->show(tab);
        for (const auto& [which, height] : heights)
            report(height, which);
        ASSERT_TRUE(window->shown);
        // Forgets the resize of the opening, so a test sees just what it caused itself. The other
        // counters are kept: after open(), centred and raised are both 1.
        window->resizes.clear();
    }

    FakeClock clock;
    bool reduceMotion = false;
    int made = 0;
    int refreshes = 0;
    FakeSurface* window = nullptr;
    std::unique_ptr<SettingsWindowController> controller;
};

} // namespace

TEST_F(SettingsWindow, FirstOpeningWaitsHiddenForThePaneAndComesUpCentredAtItsHeight)
{
    EXPECT_FALSE(controller->hasWindow()) << "nothing is made before the first show";
    controller->show(SettingsTab::battery);
    ASSERT_EQ(made, 1);
    EXPECT_FALSE(window->shown);
    EXPECT_TRUE(controller->waitingToShow());
    EXPECT_EQ(window->layouts, 1);

    controller->show(SettingsTab::session); // a second show while waiting: no second opening
    EXPECT_EQ(window->raised, 0);
    EXPECT_EQ(controller->tab(), SettingsTab::session);

    // The height has to be that of session, the tab of the second show(), because that is now the
    // pane the window waits for.
    report(300.2, SettingsTab::session);
    EXPECT_TRUE(window->shown);
    EXPECT_EQ(window->raised, 1);
    EXPECT_EQ(window->centred, 1);
    EXPECT_EQ(window->resizes, (std::vector<FakeSurface::Resize>{{301, false}})) << "one step, rounded up, no animation";
    EXPECT_FALSE(controller->waitingToShow());

    clock.advance(1); // the pending fallback finds nothing left to do
    EXPECT_EQ(window->raised, 1);
    controller->show();
    EXPECT_EQ(made, 1);
    EXPECT_EQ(window->centred, 1) << "a visible window is not moved";
    EXPECT_EQ(window->raised, 2);
}

TEST_F(SettingsWindow, FirstOpeningWithoutAMeasureComesUpAfterAtMostAMoment)
{
    controller->show();
    // 0.25 s is too early and 0.30 s in total is enough, so the fallback must fire between the
    // two.
    clock.advance(0.25);
    EXPECT_FALSE(window->shown);
    clock.advance(0.05);
    EXPECT_TRUE(window->shown);
    EXPECT_EQ(window->centred, 1);
    EXPECT_TRUE(window->resizes.empty()) << "no height known: the first size stays";
    // show() without a tab on a new controller lands on the general pane.
    EXPECT_EQ(controller->tab(), SettingsTab::general);
}

TEST_F(SettingsWindow, HeightReportsThatChangeNothing)
{
    open(SettingsTab::general, {{SettingsTab::general, 400}});
    struct Case {
        double height;
        const char* why;
    };
    // None of these may replace the stored 400, since that value is used again when the tab is
    // next selected. 399.4 becomes 400 before it is compared.
    for (const Case& c : {Case{0, "zero"}, Case{-20, "negative"}, Case{399.4, "rounds up to the stored value"},
                          Case{400, "the same value"}}) {
        report(c.height, SettingsTab::general);
        EXPECT_TRUE(window->resizes.empty()) << c.why;
        EXPECT_EQ(controller->storedHeight(SettingsTab::general), 400) << c.why;
    }
    // 400.7 rounds up to 401, which is 0.4 from the window's 400.6, so the window stays. The later
    // 460 is 59.4 away and moves it.
    window->height = 400.6; // within half a point: no move
    report(400.7, SettingsTab::general);
    EXPECT_TRUE(window->resizes.empty());
    report(460, SettingsTab::general);
    EXPECT_EQ(window->resizes, (std::vector<FakeSurface::Resize>{{460, true}})) << "a visible window animates";
}

TEST_F(SettingsWindow, AnotherTabsReportWaitsForTheSwitch)
{
    open(SettingsTab::session, {{SettingsTab::session, 300}});
    // The height belongs to a pane that is not shown, so it is stored without a move. The select()
    // below then uses it with no new report.
    report(700, SettingsTab::permissions);
    EXPECT_TRUE(window->resizes.empty());
    EXPECT_EQ(controller->storedHeight(SettingsTab::permissions), 700);

    controller->select(SettingsTab::permissions);
    EXPECT_EQ(window->resizes, (std::vector<FakeSurface::Resize>{{700, true}}));
    // Changed after the controller was built and has already resized once, so the setting must be
    // asked for at each resize and not remembered.
    reduceMotion = true;
    controller->selectIndex(indexOf(SettingsTab::session));
    EXPECT_EQ(window->resizes.back(), (FakeSurface::Resize{300, false})) << "reduced motion: at once";
    controller->selectIndex(9); // no such tab
    EXPECT_EQ(controller->tab(), SettingsTab::session);
}

TEST_F(SettingsWindow, APaneTallerThanTheScreenGetsItsAvailableHeight)
{
    struct Case {
        std::optional<double> screen;
        double expected;
    };
    // A screen of 600 less the 80 of chrome leaves 520 for the pane. With no screen height to go
    // by, the pane of 1400 is still limited, to 820.
    for (const Case& c : {Case{600, 520}, Case{std::nullopt, 820}}) {
        // Ends the fixture's controller before its replacement is built. From here `window` must
        // not be used until show() has run the new makeWindow.
        controller = nullptr;
        SettingsWindowController::Dependencies d;
        d.makeWindow = [this, c](SettingsWindowController&) {
            auto surface = std::make_unique<FakeSurface>();
            surface->available = c.screen;
            window = surface.get();
            return surface;
        };
        d.clock = &clock;
        controller = std::make_unique<SettingsWindowController>(std::move(d));
        controller->show(SettingsTab::permissions);
        report(1400, SettingsTab::permissions);
        ASSERT_FALSE(window->resizes.empty());
        EXPECT_EQ(window->resizes.back().height, c.expected) << "screen minus the window's chrome";
    }
}

TEST_F(SettingsWindow, ShowOnAVisibleWindowSwitchesAndRaisesWithoutCentring)
{
    open(SettingsTab::general, {{SettingsTab::general, 400}, {SettingsTab::about, 250}});
    // The height of the about pane was stored in open(), so the switch resizes right away. raised
    // goes from 1 to 2, while centred stays at 1.
    controller->show(SettingsTab::about);
    EXPECT_EQ(controller->tab(), SettingsTab::about);
    EXPECT_EQ(window->resizes, (std::vector<FakeSurface::Resize>{{250, true}}));
    EXPECT_EQ(window->centred, 1);
    EXPECT_EQ(window->raised, 2);
}

TEST_F(SettingsWindow, ClosedAndShownAgainItIsCentredAndFitsWithoutAnimation)
{
    open(SettingsTab::general, {{SettingsTab::general, 400}, {SettingsTab::battery, 500}});
    window->shown = false; // closed: the window is only hidden
    // The height of 500 is known from open(), so the window comes up within this call instead of
    // waiting for a report. It is hidden while it is resized, hence no animation.
    controller->show(SettingsTab::battery);
    EXPECT_EQ(made, 1);
    EXPECT_TRUE(window->shown);
    EXPECT_EQ(window->centred, 2);
    EXPECT_EQ(window->resizes, (std::vector<FakeSurface::Resize>{{500, false}}));
}

TEST_F(SettingsWindow, TitleFollowsTheTabInBothLanguages)
{
    struct Case {
        const char* language;
        SettingsTab tab;
        const char* title;
    };
    const Case cases[] = {
        {"uk", SettingsTab::general, "Загальні"},     {"uk", SettingsTab::session, "Сеанс"},
        {"uk", SettingsTab::battery, "Батарея"},      {"uk", SettingsTab::permissions, "Дозволи"},
        {"uk", SettingsTab::about, "Про програму"},   {"en", SettingsTab::general, "General"},
        {"en", SettingsTab::session, "Session"},      {"en", SettingsTab::battery, "Battery"},
        {"en", SettingsTab::permissions, "Permissions"}, {"en", SettingsTab::about, "About"},
    };
    for (const Case& c : cases) {
        // The language changes while the controller lives on, so a title made once and kept would
        // fail here.
        ASSERT_TRUE(Translations::install(c.language));
        controller->select(c.tab);
        EXPECT_EQ(controller->title().toStdString(), c.title);
        // settingsTab() has to undo rawValue() for each of the five tabs.
        EXPECT_EQ(settingsTab(rawValue(c.tab)), c.tab);
    }
}

TEST_F(SettingsWindow, BecomingActiveReadsTheSystemAgain)
{
    controller->activated();
    controller->activated();
    // The second activation counts as well: it is not dropped for following the first directly.
    EXPECT_EQ(refreshes, 2);
}
