#include "EngineFixture.h"

#include "ControlPanelModel.h"

#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>

using namespace tavlin;
using namespace tavlin::testing;

namespace {

std::string s(const QString& text)
{
    return text.toStdString();
}

class ControlPanel : public EngineTest {
protected:
    ControlPanelModel& panel()
    {
        if (!model)
            model = std::make_unique<ControlPanelModel>(engine(), preferences,
                                                        ControlPanelModel::Actions{[this] { ++permissions; }, [this] { ++battery; }});
        return *model;
    }
    ~ControlPanel() override { model.reset(); }

    std::unique_ptr<ControlPanelModel> model;
    int permissions = 0;
    int battery = 0;
};

} // namespace

TEST_F(ControlPanel, SessionDetailLine)
{
    ControlPanelModel& p = panel();
    EXPECT_EQ(s(p.tileDetail()), "Комп’ютер засинає як зазвичай");
    preferences.setLength(SessionLength::hour1);
    engine().start();
    EXPECT_EQ(p.tileDetail().left(11), QString::fromUtf8("Залишилось ")) << s(p.tileDetail());
    EXPECT_TRUE(p.tileDetail().contains(QString::fromUtf8("1 год"))) << s(p.tileDetail());
    EXPECT_EQ(s(p.lengthDetail()), "Якщо змінити, відлік почнеться заново");
    engine().toggle();
    settle();
    EXPECT_EQ(s(p.tileDetail()), "Комп’ютер засинає як зазвичай") << "after a manual stop";

    preferences.setStopOnBattery(true);
    settle();
    engine().start(std::optional<Date>{});
    EXPECT_TRUE(p.tileDetail().startsWith(QString::fromUtf8("Увімкнено о "))) << s(p.tileDetail());
    EXPECT_TRUE(p.tileDetail().endsWith(QString::fromUtf8(", без обмеження в часі")));
    setReading({.battery = 80, .onBattery = true});
    clock.advance(2.1);
    EXPECT_TRUE(p.tileDetail().startsWith(QString::fromUtf8("Вимкнено о "))) << s(p.tileDetail());
    EXPECT_TRUE(p.tileDetail().endsWith(QString::fromUtf8("Комп’ютер перейшов на живлення від батареї.")));
}

TEST_F(ControlPanel, NoticesAndTheirActions)
{
    preferences.setStopBelow(15);
    initialReading = {.battery = 12, .onBattery = true};
    ControlPanelModel& p = panel();
    engine().start();
    ASSERT_TRUE(p.hasNotice());
    EXPECT_EQ(s(p.noticeTitle()), "Заряд 15% або менше") << "the setting, not the battery level";
    EXPECT_EQ(s(p.noticeAction()), "Налаштування батареї");
    p.performNoticeAction();
    EXPECT_EQ(battery, 1);
    EXPECT_EQ(s(p.powerText()), "12% · Від батареї");

    setReading({.battery = 90, .onBattery = false, .charging = true});
    flag = true;
    clock.advance(2.1);
    engine().start();
    engine().toggle();
    settle();
    EXPECT_TRUE(p.hasNotice()) << "sleep disabled elsewhere, no session";
    EXPECT_EQ(s(p.noticeTitle()), "Сон вимкнено поза Tavlin");
    EXPECT_EQ(s(p.powerText()), "90% · Заряджається");
    engine().start();
    EXPECT_FALSE(p.hasNotice()) << "not during a session";
}

TEST_F(ControlPanel, WindowShowsTheModel)
{
    ControlPanelModel& p = panel();
    QQmlApplicationEngine views;
    views.rootContext()->setContextProperty("engine", &engine());
    views.rootContext()->setContextProperty("preferences", &preferences);
    views.rootContext()->setContextProperty("panel", &p);
    views.load(QUrl("qrc:/qt/qml/Tavlin/Views/MainWindow.qml"));
    ASSERT_EQ(views.rootObjects().size(), 1);
    auto* window = qobject_cast<QQuickWindow*>(views.rootObjects().first());
    ASSERT_TRUE(window);
    auto* detail = window->findChild<QObject*>("tileDetail");
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->property("text").toString(), p.tileDetail());
    auto* sessionSwitch = window->findChild<QObject*>("sessionSwitch");
    ASSERT_TRUE(sessionSwitch);
    EXPECT_FALSE(sessionSwitch->property("checked").toBool());
    engine().start(std::optional<Date>{});
    settle();
    EXPECT_TRUE(sessionSwitch->property("checked").toBool()) << "bound to the engine";
    EXPECT_EQ(detail->property("text").toString(), p.tileDetail());
    EXPECT_TRUE(p.tileDetail().startsWith(QString::fromUtf8("Увімкнено о ")));
}
