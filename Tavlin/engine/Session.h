#pragma once

#include "core/Date.h"
#include "core/SessionHistory.h"
#include "core/StopReason.h"

#include <QString>

#include <optional>

namespace tavlin {

// The running session.
struct Session {
    Date startedAt = 0;
    SessionHistory history;
    bool lidApplied = false;          // the daemon holds sleep off for this session
    std::optional<Date> lidAppliedAt; // when the closed-lid apply last succeeded
    friend bool operator==(const Session&, const Session&) = default;
};

// How a session ended.
struct Stop {
    StopReason reason = StopReason::manual;
    Date at = 0;
    int threshold = 0; // the stop-below setting then, for the low-battery text
    friend bool operator==(const Stop&, const Stop&) = default;
};

// The one problem shown to the user.
class Problem {
public:
    enum class Kind {
        registrationFailed,
        cannotStart,
        needsApproval,
        serviceUnavailable,
        legacyService,
        restoreFailed,
        sleepRestoredElsewhere,
        assertionFailed,
    };

    static Problem registrationFailed(QString text) { return Problem(Kind::registrationFailed, std::move(text), {}); }
    static Problem cannotStart(StopReason reason) { return Problem(Kind::cannotStart, {}, reason); }
    static Problem needsApproval() { return Problem(Kind::needsApproval); }
    static Problem serviceUnavailable() { return Problem(Kind::serviceUnavailable); }
    static Problem legacyService() { return Problem(Kind::legacyService); }
    static Problem restoreFailed() { return Problem(Kind::restoreFailed); }
    static Problem sleepRestoredElsewhere() { return Problem(Kind::sleepRestoredElsewhere); }
    static Problem assertionFailed() { return Problem(Kind::assertionFailed); }

    Kind kind() const { return kind_; }
    const QString& text() const { return text_; }
    std::optional<StopReason> reason() const { return reason_; }

    friend bool operator==(const Problem&, const Problem&) = default;

private:
    explicit Problem(Kind kind, QString text = {}, std::optional<StopReason> reason = {})
        : kind_(kind), text_(std::move(text)), reason_(reason) {}

    Kind kind_;
    QString text_;
    std::optional<StopReason> reason_;
};

// What the status icon shows.
enum class IconState { off, awake, displayOn, attention };

} // namespace tavlin
