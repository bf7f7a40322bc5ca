/*
 * Folds two desktop settings into one answer on reduced motion. After start(), the values
 * signalled by portal_ arrive in take(), which stores each in parsed form and emits changed() only
 * when the combined answer flips.
 */
#include "ReducedMotion.h"

#include "PortalSettings.h"

namespace tavlin {

namespace {

const QString gnomeSpace = QStringLiteral("org.gnome.desktop.interface");
const QString gnomeKey = QStringLiteral("enable-animations");
const QString kdeSpace = QStringLiteral("org.kde.kdeglobals.KDE");
const QString kdeKey = QStringLiteral("AnimationDurationFactor");

} // namespace

ReducedMotion::ReducedMotion(QDBusConnection session, QObject* parent)
    : QObject(parent), portal_(new PortalSettings(std::move(session), this))
{
    connect(portal_, &PortalSettings::setting, this, &ReducedMotion::take);
}

void ReducedMotion::start()
{
    portal_->start({{gnomeSpace, gnomeKey}, {kdeSpace, kdeKey}});
}

void ReducedMotion::take(const QString& space, const QString& key, const QVariant& value)
{
    const bool before = reduced();
    if (space == gnomeSpace && key == gnomeKey)
        animations_ = gnomeAnimations(value);
    else if (space == kdeSpace && key == kdeKey)
        factor_ = kdeFactor(value);
    else
        return;
    // While KDE's factor is 0, a change of GNOME's switch leaves the answer as it was, so nothing
    // is emitted.
    if (reduced() != before)
        emit changed();
}

std::optional<bool> ReducedMotion::gnomeAnimations(const QVariant& value)
{
    const QVariant v = PortalSettings::unwrap(value);
    // Only a real bool counts, since toBool() would also make an answer out of a number or a text.
    if (v.metaType() != QMetaType::fromType<bool>())
        return std::nullopt;
    return v.toBool();
}

std::optional<double> ReducedMotion::kdeFactor(const QVariant& value)
{
    const QVariant v = PortalSettings::unwrap(value);
    bool ok = false;
    const double factor = v.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return factor;
}

bool ReducedMotion::reduced() const
{
    // An empty optional equals neither false nor 0.0, so a setting that is absent or unreadable
    // does not reduce motion.
    return animations_ == false || factor_ == 0.0;
}

} // namespace tavlin
