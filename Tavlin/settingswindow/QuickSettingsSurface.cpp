/*
 * Sizes and places a QQuickWindow whose minimum and maximum sizes are equal at rest, which keeps
 * the user from resizing it. A change of height from code has to move those bounds too:
 * setContentHeight either moves them at once, or opens them over the range of the animation and
 * pins them again when it finishes. Callers speak of the pane's height alone, so the header is
 * read from the window and added or taken off on the way.
 */
#include "QuickSettingsSurface.h"

#include "SettingsWindowController.h"

#include <QEasingCurve>
#include <QGuiApplication>
#include <QQuickItem>
#include <QScreen>

#include <cmath>

namespace tavlin {

QuickSettingsSurface::QuickSettingsSurface(QQuickWindow* window) : window_(window)
{
    pin(window_->height());
}

QuickSettingsSurface::~QuickSettingsSurface() = default;

double QuickSettingsSurface::headerHeight() const
{
    // A window without a "header" item gives a null pointer here and counts as having a header of
    // height 0.
    const auto* header = window_->property("header").value<QQuickItem*>();
    return header ? header->height() : 0.0;
}

void QuickSettingsSurface::pin(int height)
{
    window_->setMinimumSize(QSize(window_->width(), height));
    window_->setMaximumSize(QSize(window_->width(), height));
}

bool QuickSettingsSurface::visible() const
{
    // The QPointer turns null once the window is destroyed, and the surface then counts as hidden.
    return window_ && window_->isVisible();
}

double QuickSettingsSurface::contentHeight() const
{
    return window_->height() - headerHeight();
}

double QuickSettingsSurface::chromeHeight() const
{
    const QMargins frame = window_->frameMargins();
    return frame.top() + frame.bottom() + headerHeight();
}

std::optional<double> QuickSettingsSurface::availableHeight() const
{
    const QScreen* screen = window_->screen() ? window_->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return std::nullopt;
    return screen->availableGeometry().height();
}

void QuickSettingsSurface::setContentHeight(double height, bool animated)
{
    // A run still under way would go on writing its own heights. Stopping it early does not emit
    // finished, so its target is not pinned either.
    if (animation_)
        animation_->stop();
    // Rounded up so that the pane loses no fraction of a pixel: 400.2 for the pane and 48 for the
    // header give 449.
    const int target = static_cast<int>(std::ceil(height + headerHeight()));
    if (!animated) {
        pin(target);
        window_->setHeight(target);
        return;
    }
    if (!animation_) {
        animation_ = std::make_unique<QPropertyAnimation>(window_.data(), "height");
        // The common ease-in-ease-out curve.
        QEasingCurve curve(QEasingCurve::BezierSpline);
        curve.addCubicBezierSegment(QPointF(0.42, 0.0), QPointF(0.58, 1.0), QPointF(1.0, 1.0));
        animation_->setEasingCurve(curve);
        animation_->setDuration(static_cast<int>(SettingsWindowController::animationSeconds * 1000));
    }
    // Both ends of the run must lie within the bounds, or the heights in between would be refused.
    // Going from 560 to 449, the minimum becomes 449 and the maximum 560.
    window_->setMinimumSize(QSize(window_->width(), std::min(target, window_->height())));
    window_->setMaximumSize(QSize(window_->width(), std::max(target, window_->height())));
    animation_->setStartValue(window_->height());
    animation_->setEndValue(target);
    // The animation object is reused, and each run connects a handler holding its own target.
    // Without this, handlers of earlier runs would pin their old heights as well.
    QObject::disconnect(animation_.get(), &QPropertyAnimation::finished, nullptr, nullptr);
    QObject::connect(animation_.get(), &QPropertyAnimation::finished, window_.data(), [this, target] { pin(target); });
    animation_->start();
}

void QuickSettingsSurface::centre()
{
    const QScreen* screen = window_->screen() ? window_->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QMargins frame = window_->frameMargins();
    const int outerHeight = window_->height() + frame.top() + frame.bottom();
    const int outerWidth = window_->width() + frame.left() + frame.right();
    // The frame is centred, not the content. An available area of 1920 x 1040 at (0, 40) and an
    // outer size of 640 x 600 give (640, 260).
    window_->setFramePosition(QPoint(area.x() + (area.width() - outerWidth) / 2,
                                     area.y() + (area.height() - outerHeight) / 2));
}

void QuickSettingsSurface::raise()
{
    window_->show();
    window_->raise();
    window_->requestActivate();
}

namespace {

// Lays out `item` and then everything below it: a layout gives its children their widths, and
// only then do wrapped texts know their heights.
void polishTree(QQuickItem* item)
{
    item->ensurePolished();
    const auto children = item->childItems();
    for (QQuickItem* child : children)
        polishTree(child);
}

} // namespace

void QuickSettingsSurface::layout()
{
    // A hidden window is never polished: do it here, so that each pane's measure is final
    // before the window first shows. Two passes let outer layouts see the inner ones' results.
    if (QQuickItem* content = window_->contentItem()) {
        polishTree(content);
        polishTree(content);
    }
}

} // namespace tavlin
