/*
 * Builds the texts for times, lengths, lid reports and stop reasons in the interface language.
 * Durations are first rounded to whole units and split, then format() hands the parts to ICU;
 * whole sentences come from localized() and take such results as arguments. duration() and
 * measured() raise small inputs to a minimum first, because format() returns an empty string when
 * every part is zero.
 */
#include "Texts.h"

#include "Translations.h"

#include <unicode/datefmt.h>
#include <unicode/measfmt.h>
#include <unicode/measunit.h>
#include <unicode/measure.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <cmath>
#include <memory>
#include <vector>

namespace tavlin::Texts {

namespace {

// Both types hold UTF-16, so the units are copied as they are. The length is passed along because
// ICU's buffer need not end in a zero.
QString fromIcu(const icu::UnicodeString& text)
{
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

icu::Locale icuLocale()
{
    return icu::Locale(locale().toStdString().c_str());
}

enum class Unit { hour, minute, second };

// Formats the non-zero parts with the locale's CLDR unit patterns.
QString format(const std::vector<std::pair<Unit, long long>>& parts, UMeasureFormatWidth width)
{
    UErrorCode status = U_ZERO_ERROR;
    icu::MeasureFormat formatter(icuLocale(), width, status);
    if (U_FAILURE(status))
        return {};
    std::vector<icu::Measure> measures;
    measures.reserve(parts.size());
    for (const auto& [unit, value] : parts) {
        if (value == 0)
            continue;
        // The Measure adopts this pointer and frees it. A failure stays in `status` and is checked
        // once, after the loop.
        icu::MeasureUnit* made = unit == Unit::hour ? icu::MeasureUnit::createHour(status)
            : unit == Unit::minute                  ? icu::MeasureUnit::createMinute(status)
                                                    : icu::MeasureUnit::createSecond(status);
        measures.emplace_back(icu::Formattable(static_cast<int64_t>(value)), made, status);
    }
    if (measures.empty() || U_FAILURE(status))
        return {};
    icu::UnicodeString text;
    icu::FieldPosition position;
    formatter.formatMeasures(measures.data(), static_cast<int32_t>(measures.size()), text, position, status);
    return U_FAILURE(status) ? QString() : fromIcu(text);
}

} // namespace

QString locale()
{
    return Translations::current();
}

QString duration(double seconds)
{
    // Rounds up: 3601 seconds become 61 minutes, split below into 1 hour and 1 minute.
    double rounded = std::ceil(seconds / 60.0) * 60.0;
    if (!(rounded >= 60.0))
        rounded = 60.0; // also for a value that is not a number
    const auto minutes = static_cast<long long>(rounded / 60.0);
    return format({{Unit::hour, minutes / 60}, {Unit::minute, minutes % 60}}, UMEASFMT_WIDTH_SHORT);
}

QString measured(long long seconds)
{
    // Zero and negative values count as one second, so that format() has a part to show.
    if (seconds < 2)
        seconds = 1;
    // Below an hour the seconds stay exact: 3599 gives 59 minutes and 59 seconds. From an hour on
    // they round to the nearest minute: 5430 seconds are 90.5 minutes, which become 91, or 1 hour
    // and 31 minutes.
    if (seconds < 3600)
        return format({{Unit::minute, seconds / 60}, {Unit::second, seconds % 60}}, UMEASFMT_WIDTH_SHORT);
    // Two units at most: the seconds round into the minutes.
    const auto minutes = static_cast<long long>(std::llround(static_cast<double>(seconds) / 60.0));
    return format({{Unit::hour, minutes / 60}, {Unit::minute, minutes % 60}}, UMEASFMT_WIDTH_SHORT);
}

QString length(SessionLength length)
{
    const auto seconds = length.seconds();
    if (!seconds)
        return localized("Без обмеження");
    const auto minutes = static_cast<long long>(*seconds / 60.0);
    // Whole hours are given in hours, other lengths in minutes alone: 120 minutes become 2 hours,
    // but 90 stay 90 minutes.
    if (minutes % 60 == 0)
        return format({{Unit::hour, minutes / 60}}, UMEASFMT_WIDTH_WIDE);
    return format({{Unit::minute, minutes}}, UMEASFMT_WIDTH_WIDE);
}

QString time(Date date)
{
    std::unique_ptr<icu::DateFormat> formatter(icu::DateFormat::createTimeInstance(icu::DateFormat::kShort, icuLocale()));
    if (!formatter)
        return {};
    // ICU keeps the zone it found first; the system's zone may have changed since.
    formatter->adoptTimeZone(icu::TimeZone::detectHostTimeZone());
    icu::UnicodeString text;
    // Date counts seconds, ICU's UDate milliseconds.
    formatter->format(static_cast<UDate>(date * 1000.0), text);
    return fromIcu(text);
}

QString lidReport(const LidReport& report)
{
    if (report.isTooShort())
        return localized("Кришку закрили на надто короткий час, щоб це перевірити.");
    if (report.isSlept())
        return localized("Поки кришка була закрита, macOS переходила в сон.");
    return localized("Із закритою кришкою Mac працював щонайменше %1.").arg(measured(report.seconds().value_or(1)));
}

QString percent(int value)
{
    return localized("%1%").arg(value);
}

// `threshold` is a percentage and goes into the low-battery text only. A value that matches no
// case gives an empty string.
QString reason(StopReason reason, int threshold)
{
    switch (reason.value()) {
    case StopReason::manual:
        return localized("Сеанс вимкнено.");
    case StopReason::timer:
        return localized("Час сеансу минув.");
    case StopReason::lowBattery:
        return localized("Заряд знизився до %1.").arg(percent(threshold));
    case StopReason::overheat:
        return localized("Mac перегрівся.");
    case StopReason::lidOpened:
        return localized("Кришку відкрили.");
    case StopReason::unplugged:
        return localized("Mac перейшов на живлення від батареї.");
    case StopReason::serviceLost:
        return localized("Служба Tavlin перестала відповідати.");
    }
    return {};
}

QString clock(double seconds)
{
    // The negated test also turns a value that is not a number into 0.
    if (!(seconds > 0))
        seconds = 0;
    // 3661 seconds round up to 62 minutes and read 1:02.
    const auto minutes = static_cast<long long>(std::ceil(seconds / 60.0));
    return QString::asprintf("%lld:%02lld", minutes / 60, minutes % 60);
}

} // namespace tavlin::Texts
