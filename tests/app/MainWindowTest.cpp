/*
 * Checks the main window's size, its position and its settings request, with the engine running
 * over fakes. The fixture adds a panel model and a window controller on top of EngineTest, built
 * together on the first call of controller(), so a test can still prepare the preferences before
 * that. Resizing and saving the frame are looked at after turn(), which runs the pending events.
 */
#include "EngineFixture.h"

#include "ControlPanelModel.h"
#include "MainWindowController.h"

#include <QCoreApplication>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSettings>
#include <QSignalSpy>

using namespace tavlin;
using namespace tavlin::testing;

namespace {

// The main window offscreen, over the engine with stand-ins.
class MainWindow : public EngineTest {
protected:
    MainWindowController& controller()
    {
        if (!window) {
            panel = std::make_unique<ControlPanelModel>(engine(), preferences);
            window = std::make_unique<MainWindowController>(views, *panel, preferences.store());
        }
        return *window;
    }
    // Undoes the building in reverse: the window refers to the panel, and the panel to the engine,
    // which the base destructor ends only after this body.
    ~MainWindow() override
    {
        window.reset();
        panel.reset();
    }
    static void turn() { QCoreApplication::processEvents(); }

    QQmlEngine views;
    std::unique_ptr<ControlPanelModel> panel;
    std::unique_ptr<MainWindowController> window;
};

} // namespace

TEST_F(MainWindow, FitsItsContentAndIgnoresHalfPointChanges)
{
    QQuickWindow* w = controller().window();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->width(), MainWindowController::contentWidth);
    const int content = static_cast<int>(std::ceil(w->property("contentHeight").toDouble()));
    EXPECT_EQ(w->height(), content) << "fits before the first frame";
    EXPECT_EQ(w->minimumSize(), w->maximumSize()) << "not resizable by the user";

    // Rounded up to whole pixels; a result within half a point of the current height moves nothing.
    struct {
        double asked;
        int expected;
    } cases[] = {
        {content - 0.3, content},
        {content + 0.4, content + 1},
        {content + 30.2, content + 31},
        {static_cast<double>(content), content},
    };
    // The cases build on one another, as each starts from the height the last one left. If the
    // content is 500 high, the heights asked are 499.7, 500.4, 530.2 and 500, and the window goes
    // to 500, 501, 531 and back to 500.
    for (const auto& c : cases) {
        const int before = w->height();
        controller().fit(c.asked);
        EXPECT_EQ(w->height(), before) << "not in the middle of a layout pass";
        turn();
        EXPECT_EQ(w->height(), c.expected) << c.asked << ": hidden, so at once";
        EXPECT_EQ(w->width(), MainWindowController::contentWidth);
    }
}

TEST_F(MainWindow, FirstShowCentresThenTheSavedFrameIsKept)
{
    MainWindowController& c = controller();
    EXPECT_FALSE(preferences.store().contains(MainWindowController::frameKey()));
    c.show();
    QQuickWindow* w = c.window();
    const QRect screen = w->screen()->availableGeometry();
    // One pixel of tolerance covers the integer halving of odd sizes.
    EXPECT_NEAR(w->x() + w->width() / 2, screen.center().x(), 1);
    EXPECT_NEAR(w->y() + w->height() / 2, screen.center().y(), 1);

    w->setPosition(40, 60);
    turn();
    // The frame is stored as x, y, width and height. The height depends on the content, so the
    // prefix stops before it.
    EXPECT_TRUE(preferences.store().value(MainWindowController::frameKey()).toString().startsWith("40 60 440 "))
        << preferences.store().value(MainWindowController::frameKey()).toString().toStdString();
    c.show(); // already visible: only raised
    EXPECT_EQ(w->position(), QPoint(40, 60));
    w->hide();
    c.show(); // a frame is saved: no centring
    EXPECT_EQ(w->position(), QPoint(40, 60));
}

TEST_F(MainWindow, SavedFrameIsRestoredAndTheFooterAsksForSettings)
{
    // Must come before controller(), since the position is expected as soon as the window is
    // built, without a show().
    preferences.store().setValue(MainWindowController::frameKey(), "70 90 440 500");
    MainWindowController& c = controller();
    EXPECT_EQ(c.window()->position(), QPoint(70, 90));
    QSignalSpy settings(&c, &MainWindowController::settingsRequested);
    // Found by name at run time, so renaming the signal in the QML shows up here as a count of 0
    // and not as a build error.
    QMetaObject::invokeMethod(c.window(), "settingsClicked");
    EXPECT_EQ(settings.count(), 1);
}
