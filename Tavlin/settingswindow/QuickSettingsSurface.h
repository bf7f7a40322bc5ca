#pragma once

#include "SettingsSurface.h"

#include <QPointer>
#include <QPropertyAnimation>
#include <QQuickWindow>

#include <memory>

namespace tavlin {

// The settings window as a Qt Quick window: its header (the tab bar) is chrome, the rest is
// the pane. Height changes keep the top edge and leave the window fixed in size for the user.
class QuickSettingsSurface final : public SettingsSurface {
public:
    explicit QuickSettingsSurface(QQuickWindow* window);
    ~QuickSettingsSurface() override;

    bool visible() const override;
    double contentHeight() const override;
    double chromeHeight() const override;
    std::optional<double> availableHeight() const override;
    void setContentHeight(double height, bool animated) override;
    void centre() override;
    void raise() override;
    void layout() override;

    QQuickWindow* window() const { return window_; }

private:
    double headerHeight() const;
    void pin(int height);

    QPointer<QQuickWindow> window_;
    std::unique_ptr<QPropertyAnimation> animation_;
};

} // namespace tavlin
