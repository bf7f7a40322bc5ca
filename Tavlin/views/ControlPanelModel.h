#pragma once

#include "PanelTexts.h"
#include "Preferences.h"
#include "SessionController.h"

#include <QObject>
#include <QStringList>

#include <functional>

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
    // Where the notices' settings buttons lead, for owners that prefer callbacks to the signal.
    struct Actions {
        std::function<void()> openPermissions;
        std::function<void()> openBattery;
    };

    ControlPanelModel(SessionController& engine, Preferences& preferences, QObject* parent = nullptr);
    ControlPanelModel(SessionController& engine, Preferences& preferences, Actions actions, QObject* parent = nullptr);

    PanelInput input() const;

    bool isActive() const { return values().input.isActive; }
    bool busy() const { return values().input.busy; }
    int badgeState() const { return static_cast<int>(PanelTexts::badgeState(values().input)); }
    QString tileDetail() const { return values().tileDetail; }
    bool closedLid() const { return values().input.closedLid; }
    QString lidDetail() const { return values().lidDetail; }
    bool lidWarning() const { return PanelTexts::lidWarning(values().input); }
    bool keepDisplayOn() const { return values().input.keepDisplayOn; }
    QString displayDetail() const { return values().displayDetail; }
    bool displayWarning() const { return values().input.displayLimited; }
    bool lengthLimited() const { return values().input.length != SessionLength::unlimited; }
    QString lengthDetail() const { return values().lengthDetail; }
    QStringList lengthTitles() const { return lengthTitles_; }
    int lengthIndex() const;
    void setLengthIndex(int index);
    bool hasNotice() const { return values().notice.has_value(); }
    QString noticeKind() const { return values().notice ? values().notice->kind : QString(); }
    QString noticeTitle() const { return values().notice ? values().notice->title : QString(); }
    QString noticeMessage() const { return values().notice ? values().notice->message : QString(); }
    QString noticeAction() const { return values().notice ? values().notice->actionTitle : QString(); }
    QString lidReport() const { return values().lidReport; }
    QString lidReportSymbol() const { return PanelTexts::lidReportSymbol(values().input); }
    bool lidReportWarning() const { return PanelTexts::lidReportWarning(values().input); }
    QString batterySymbol() const { return PanelTexts::batterySymbol(values().input.reading); }
    QString batteryText() const { return values().batteryText; }
    QString powerSourceText() const { return PanelTexts::powerSourceText(values().input.reading); }
    bool lidClosed() const { return values().input.reading.lidClosed == true; }

    // Who else keeps the machine awake, named in the notice of sleep turned off elsewhere.
    void setOtherHolders(QStringList names);
    // Whether a view of it shows. A hidden one is not told of changes (its bindings would read
    // everything again on every tick); it is told once when it shows again.
    void setShown(bool shown);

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
    // Everything derived once per change: a view reads every property after each change, and
    // the texts go through the locale's formatters.
    struct Values {
        PanelInput input;
        QString tileDetail;
        QString lidDetail;
        QString displayDetail;
        QString lengthDetail;
        std::optional<PanelNotice> notice;
        QString lidReport;
        QString batteryText;
    };
    const Values& values() const;
    void invalidate();

    SessionController& engine_;
    Preferences& preferences_;
    QStringList lengthTitles_;
    QStringList otherHolders_;
    mutable std::optional<Values> values_;
    bool shown_ = true;
    bool missed_ = false; // a change came while hidden
};

} // namespace tavlin
