#pragma once

#include "SettingsTab.h"

namespace tavlin {

// The settings window as its controller drives it: heights are of the pane area, in
// device-independent pixels; the window's frame, title bar and tab bar are its chrome.
class SettingsSurface {
public:
    virtual ~SettingsSurface() = default;
    virtual bool visible() const = 0;
    virtual double contentHeight() const = 0;
    // Frame height minus content height.
    virtual double chromeHeight() const = 0;
    // The height of the available area of the window's screen, or of the primary one.
    virtual std::optional<double> availableHeight() const = 0;
    // Changes the pane area's height; the top edge stays where it is.
    virtual void setContentHeight(double height, bool animated) = 0;
    virtual void centre() = 0;
    // Shows the window, raises it and gives it the focus.
    virtual void raise() = 0;
    // Asks the panes to measure themselves now.
    virtual void layout() = 0;
};

} // namespace tavlin
