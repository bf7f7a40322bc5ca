#include "MainWindowController.h"

#include "ControlPanelModel.h"
#include "Views.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QSettings>
#include <QTimer>
#include <QVariantAnimation>

#include <cmath>
#include <malloc.h>

namespace tavlin {

MainWindowController::MainWindowController(QQmlEngine& engine, ControlPanelModel& panel, QSettings& store, QObject* parent)
    : QObject(parent), store_(store)
{
    Views::prepare(engine);
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Tavlin/Views/MainWindow.qml")));
    root_.reset(component.createWithInitialProperties({{QStringLiteral("panel"), QVariant::fromValue(&panel)}}));
    window_ = qobject_cast<QQuickWindow*>(root_.get());
    if (!window_)
        return;
    Views::follow(window_);
    connect(window_, SIGNAL(settingsClicked()), this, SIGNAL(settingsRequested()));
    connect(window_, SIGNAL(contentHeightChanged()), this, SLOT(fitToContent()));

    animation_ = new QVariantAnimation(this);
    animation_->setDuration(180);
    animation_->setEasingCurve(QEasingCurve::OutCubic);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) { apply(value.toInt()); });

    // The saved place, where the desktop lets a window place itself.
    if (const auto frame = savedFrame(); frame && canPlaceItself()) {
        const QStringList parts = frame->split(QLatin1Char(' '));
        if (parts.size() == 4)
            window_->setPosition(parts[0].toInt(), parts[1].toInt());
    }
    connect(window_, &QWindow::xChanged, this, &MainWindowController::saveFrame);
    connect(window_, &QWindow::yChanged, this, &MainWindowController::saveFrame);

    settle();
    targetHeight_ = static_cast<int>(std::ceil(window_->property("contentHeight").toDouble()));
    apply(targetHeight_);
}

void MainWindowController::settle()
{
    // Wrapped texts know their height only once their layouts gave them a width: lay out now,
    // until the content height stops changing, so that the first frame already fits.
    double before = -1;
    for (int pass = 0; pass < 8; ++pass) {
        const double height = window_->property("contentHeight").toDouble();
        if (height == before)
            break;
        before = height;
        for (QQuickItem* item : window_->findChildren<QQuickItem*>()) {
            if (item->inherits("QQuickLayout"))
                item->ensurePolished();
        }
    }
}

MainWindowController::~MainWindowController()
{
    // Hidden first, so that the render loop frees the window's scene graph while it still can.
    if (window_)
        window_->hide();
}

void MainWindowController::fitToContent()
{
    if (window_)
        fit(window_->property("contentHeight").toDouble());
}

void MainWindowController::fit(double height)
{
    // Never in the middle of a layout pass: on the next turn of the event loop.
    QTimer::singleShot(0, this, [this, height] {
        if (!window_)
            return;
        const int h = static_cast<int>(std::ceil(height));
        if (std::abs(h - targetHeight_) <= 0.5 && std::abs(window_->width() - contentWidth) <= 0.5)
            return;
        targetHeight_ = h;
        animation_->stop();
        if (!window_->isVisible()) {
            apply(h);
            return;
        }
        animation_->setStartValue(window_->height());
        animation_->setEndValue(h);
        animation_->start();
    });
}

void MainWindowController::apply(int height)
{
    // The top edge stays where it is: only the bottom moves.
    const QSize size(contentWidth, std::max(1, height));
    window_->setMinimumSize(size);
    window_->setMaximumSize(size);
    window_->resize(size);
}

void MainWindowController::show()
{
    if (!window_)
        return;
    if (!window_->isVisible()) {
        settle();
        targetHeight_ = static_cast<int>(std::ceil(window_->property("contentHeight").toDouble()));
        apply(targetHeight_);
    }
    if (!window_->isVisible() && !savedFrame() && canPlaceItself()) {
        if (QScreen* screen = window_->screen() ? window_->screen() : QGuiApplication::primaryScreen()) {
            const QRect area = screen->availableGeometry();
            window_->setPosition(area.x() + (area.width() - window_->width()) / 2,
                                 area.y() + (area.height() - window_->height()) / 2);
        }
    }
    window_->show();
    window_->raise();
    window_->requestActivate();
    if (!trimmed_) {
        // Building the window (the QML compiler above all) leaves freed memory in the heap;
        // hand it back once the first frame is out.
        trimmed_ = true;
        QTimer::singleShot(500, this, [] { ::malloc_trim(0); });
    }
}

void MainWindowController::saveFrame()
{
    if (!window_ || !window_->isVisible() || !canPlaceItself())
        return;
    const QRect g = window_->geometry();
    store_.setValue(frameKey(), QStringLiteral("%1 %2 %3 %4").arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height()));
}

std::optional<QString> MainWindowController::savedFrame() const
{
    const QVariant value = store_.value(frameKey());
    if (!value.isValid() || value.toString().isEmpty())
        return std::nullopt;
    return value.toString();
}

bool MainWindowController::canPlaceItself() const
{
    // A Wayland compositor places windows itself.
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

} // namespace tavlin
