#pragma once

#include "SessionController.h"
#include "power/SleepHolders.h"
#include "support/Lifetime.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

namespace tavlin {

// Keeps the names of the others who keep the machine awake current while sleep is off outside
// Tavlin: read again at every tick of the engine then, and cleared when it is not.
class OtherHolders final : public QObject {
    Q_OBJECT

public:
    OtherHolders(SessionController& engine, SleepHolders& holders, std::function<void(QStringList)> show,
                 QObject* parent = nullptr);
    ~OtherHolders() override { lifetime_.end(); }

private:
    void look();
    QCoro::Task<> read();

    SessionController& engine_;
    SleepHolders& holders_;
    std::function<void(QStringList)> show_;
    bool reading_ = false;
    Lifetime lifetime_;
};

} // namespace tavlin
