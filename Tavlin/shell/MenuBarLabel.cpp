/*
 * Picks the tray item's spoken text by state and formats its remaining time, holding no state of
 * its own.
 */
#include "MenuBarLabel.h"

#include "Translations.h"
#include "texts/Texts.h"

namespace tavlin {

const char* MenuBarLabel::accessibleKey(IconState state)
{
    switch (state) {
    case IconState::off:
        return "Tavlin: звичайний сон";
    case IconState::awake:
        return "Tavlin: Mac не засинає";
    case IconState::displayOn:
        return "Tavlin: Mac не засинає, екран не гасне";
    case IconState::attention:
        // Leaves the switch for the final return, which also answers a value outside the
        // enumeration.
        break;
    }
    return "Tavlin: потрібна ваша увага";
}

QString MenuBarLabel::accessibleLabel(IconState state)
{
    return localized(accessibleKey(state));
}

QString MenuBarLabel::timeText(std::optional<double> remaining, bool showTimeInMenuBar)
{
    return showTimeInMenuBar ? toolTipTime(remaining) : QString();
}

QString MenuBarLabel::toolTipTime(std::optional<double> remaining)
{
    // Tests presence, not size: a remaining time of 0 is still formatted.
    return remaining ? Texts::clock(*remaining) : QString();
}

QString MenuBarLabel::timeGuide()
{
    return QStringLiteral("00:00");
}

} // namespace tavlin
