#pragma once

#include "PanelTexts.h"
#include "Preferences.h"
#include "SessionController.h"

#include <QObject>
#include <QStringList>

namespace tavlin {

// Everything the control panel shows, as texts and flags, derived from the engine and the
// settings by PanelTexts; the view only binds to it and sends the user's actions back.
class ControlPanelModel final : public QObject {
    Q_OBJECT
    // The session tile.
    Q_PROPERTY(bool isActive READ isActive NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(int badgeState READ badgeState NOTIFY changed)
    Q_PROPERTY(QString tileDetail READ tileDetail NOTIFY changed)
    // The options.
    Q_PROPERTY(bool closedLid READ closedLid NOTIFY changed)
    Q_PROPERTY(QString lidDetail READ lidDetail NOTIFY changed)
    Q_PROPERTY(bool lidWarning READ lidWarning NOTIFY changed)
    Q_PROPERTY(bool keepDisplayOn READ keepDisplayOn NOTIFY changed)
    Q_PROPERTY(QString displayDetail READ displayDetail NOTIFY changed)
    Q_PROPERTY(bool displayWarning READ displayWarning NOTIFY changed)
    Q_PROPERTY(bool lengthLimited READ lengthLimited NOTIFY changed)
    Q_PROPERTY(QString lengthDetail READ lengthDetail NOTIFY changed)
    Q_PROPERTY(QStringList lengthTitles READ lengthTitles NOTIFY changed)
    Q_PROPERTY(int lengthIndex READ lengthIndex WRITE setLengthIndex NOTIFY changed)
    // The notice and the closed-lid report.
    Q_PROPERTY(bool hasNotice READ hasNotice NOTIFY changed)
    Q_PROPERTY(QString noticeKind READ noticeKind NOTIFY changed)
    Q_PROPERTY(QString noticeTitle READ noticeTitle NOTIFY changed)
    Q_PROPERTY(QString noticeMessage READ noticeMessage NOTIFY changed)
    Q_PROPERTY(QString noticeAction READ noticeAction NOTIFY changed)
    Q_PROPERTY(QString lidReport READ lidReport NOTIFY changed)
    Q_PROPERTY(QString lidReportSymbol READ lidReportSymbol NOTIFY changed)
    Q_PROPERTY(bool lidReportWarning READ lidReportWarning NOTIFY changed)
    // The footer.
    Q_PROPERTY(QString batterySymbol READ batterySymbol NOTIFY changed)
    Q_PROPERTY(QString batteryText READ batteryText NOTIFY changed)
    Q_PROPERTY(QString powerSourceText READ powerSourceText NOTIFY changed)
    Q_PROPERTY(bool lidClosed READ lidClosed NOTIFY changed)

public:
    ControlPanelModel(SessionController& engine, Preferences& preferences, QObject* parent = nullptr);

    PanelInput input() const;

    bool isActive() const { return engine_.isActive(); }
    bool busy() const { return engine_.busy(); }
    int badgeState() const { return static_cast<int>(PanelTexts::badgeState(input())); }
    QString tileDetail() const { return PanelTexts::tileDetail(input()); }
    bool closedLid() const { return preferences_.closedLid(); }
    QString lidDetail() const { return PanelTexts::lidDetail(input()); }
    bool lidWarning() const { return PanelTexts::lidWarning(input()); }
    bool keepDisplayOn() const { return preferences_.keepDisplayOn(); }
    QString displayDetail() const { return PanelTexts::displayDetail(input()); }
    bool displayWarning() const { return engine_.displayLimited(); }
    bool lengthLimited() const { return preferences_.length() != SessionLength::unlimited; }
    QString lengthDetail() const { return PanelTexts::lengthDetail(input()); }
    QStringList lengthTitles() const;
    int lengthIndex() const;
    void setLengthIndex(int index);
    bool hasNotice() const { return notice().has_value(); }
    QString noticeKind() const;
    QString noticeTitle() const;
    QString noticeMessage() const;
    QString noticeAction() const;
    QString lidReport() const { return PanelTexts::lidReportText(input()); }
    QString lidReportSymbol() const { return PanelTexts::lidReportSymbol(input()); }
    bool lidReportWarning() const { return PanelTexts::lidReportWarning(input()); }
    QString batterySymbol() const { return PanelTexts::batterySymbol(engine_.reading()); }
    QString batteryText() const { return PanelTexts::batteryText(engine_.reading()); }
    QString powerSourceText() const { return PanelTexts::powerSourceText(engine_.reading()); }
    bool lidClosed() const { return engine_.reading().lidClosed == true; }

    // The user's actions. Each leaves the result to the engine's published values.
    Q_INVOKABLE void toggle();
    Q_INVOKABLE void setClosedLid(bool on);
    Q_INVOKABLE void setKeepDisplayOn(bool on);
    Q_INVOKABLE void performNoticeAction();

signals:
    void changed();
    // The settings window, on the tab named by its identifier ("battery", "permissions").
    void settingsRequested(const QString& tab);

private:
    std::optional<PanelNotice> notice() const { return PanelTexts::notice(input()); }

    SessionController& engine_;
    Preferences& preferences_;
};

} // namespace tavlin
