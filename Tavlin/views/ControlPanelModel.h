#pragma once

#include "Preferences.h"
#include "SessionController.h"

#include <QObject>
#include <QStringList>

#include <functional>

namespace tavlin {

// Everything the control panel shows, as texts and flags, derived from the engine and the
// settings; the view only binds to it and sends the user's actions back.
class ControlPanelModel final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString tileDetail READ tileDetail NOTIFY changed)
    Q_PROPERTY(QString lidDetail READ lidDetail NOTIFY changed)
    Q_PROPERTY(bool lidWarning READ lidWarning NOTIFY changed)
    Q_PROPERTY(QString displayDetail READ displayDetail NOTIFY changed)
    Q_PROPERTY(QString lengthDetail READ lengthDetail NOTIFY changed)
    Q_PROPERTY(QStringList lengthTitles READ lengthTitles NOTIFY changed)
    Q_PROPERTY(int lengthIndex READ lengthIndex WRITE setLengthIndex NOTIFY changed)
    Q_PROPERTY(bool hasNotice READ hasNotice NOTIFY changed)
    Q_PROPERTY(bool noticeIsError READ noticeIsError NOTIFY changed)
    Q_PROPERTY(QString noticeTitle READ noticeTitle NOTIFY changed)
    Q_PROPERTY(QString noticeMessage READ noticeMessage NOTIFY changed)
    Q_PROPERTY(QString noticeAction READ noticeAction NOTIFY changed)
    Q_PROPERTY(QString lidReport READ lidReport NOTIFY changed)
    Q_PROPERTY(QString powerText READ powerText NOTIFY changed)
    Q_PROPERTY(bool lidClosed READ lidClosed NOTIFY changed)

public:
    struct Actions {
        std::function<void()> openPermissions;
        std::function<void()> openBattery;
    };

    ControlPanelModel(SessionController& engine, Preferences& preferences, Actions actions, QObject* parent = nullptr);

    QString tileDetail() const;
    QString lidDetail() const;
    bool lidWarning() const;
    QString displayDetail() const;
    QString lengthDetail() const;
    QStringList lengthTitles() const;
    int lengthIndex() const;
    void setLengthIndex(int index);
    bool hasNotice() const;
    bool noticeIsError() const;
    QString noticeTitle() const;
    QString noticeMessage() const;
    QString noticeAction() const;
    QString lidReport() const;
    QString powerText() const;
    bool lidClosed() const;

    // Who else keeps the machine awake, named in the notice of sleep turned off elsewhere.
    void setOtherHolders(QStringList names);

    Q_INVOKABLE void toggle();
    Q_INVOKABLE void performNoticeAction();

signals:
    void changed();

private:
    struct Notice {
        bool error = false;
        QString title;
        QString message;
        QString action;
        std::function<void()> perform;
    };
    std::optional<Notice> notice() const;
    QString withHolders(const QString& message) const;

    SessionController& engine_;
    Preferences& preferences_;
    Actions actions_;
    QStringList otherHolders_;
};

} // namespace tavlin
