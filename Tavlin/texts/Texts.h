#pragma once

#include "core/Date.h"
#include "core/LidReport.h"
#include "core/SessionLength.h"
#include "core/StopReason.h"

#include <QString>

namespace tavlin::Texts {

// The language durations and times of day are formatted in: the interface language the
// application runs in.
QString locale();

QString duration(double seconds);   // hours and minutes, abbreviated, at least one minute
QString measured(long long seconds); // hours, minutes and seconds, abbreviated, two units at most
QString length(SessionLength length);
QString time(Date date);
QString lidReport(const LidReport& report);
QString percent(int value);
QString reason(StopReason reason, int threshold);
QString clock(double seconds);       // h:mm, rounded up to whole minutes

} // namespace tavlin::Texts
