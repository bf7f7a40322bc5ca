#pragma once

#include "SettingsSurface.h"
#include "SettingsTab.h"

#include "support/Clock.h"
#include "support/Lifetime.h"

#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace tavlin {

// The one settings window: made on the first show and kept for the run. Its height follows the
// pane that is shown, as the pane measures itself, up to the screen's available height; the
// first opening waits, hidden, for that measure so that the window comes up at its final size.
class SettingsWindowController final : public QObject {
    Q_OBJECT
    Q_PROPERTY(int tab READ tabIndex WRITE selectIndex NOTIFY tabChanged)
    Q_PROPERTY(QString title READ title NOTIFY tabChanged)

public:
    static constexpr double width = 620;
    static constexpr double initialHeight = 560;
    static constexpr double revealDelay = 0.3;    // the longest a first opening waits
    static constexpr double animationSeconds = 0.25;

    struct Dependencies {
        // Builds the window; called once, on the first show.
        std::function<std::unique_ptr<SettingsSurface>(SettingsWindowController&)> makeWindow;
        Clock* clock = nullptr;
        std::function<bool()> reduceMotion;
        // Re-reads what the panes show of the system each time the window becomes active.
        std::function<void()> becameActive;
    };

    explicit SettingsWindowController(Dependencies dependencies, QObject* parent = nullptr);
    ~SettingsWindowController() override;

    // The process-wide window over the application's services.
    static SettingsWindowController& shared();

    // Selects `tab` when given (else the window stays on the tab selected last) and brings the
    // window to the front.
    void show(std::optional<SettingsTab> tab = std::nullopt);

    // For the views: the window on the tab selected last.
    Q_INVOKABLE void open() { show(); }
    bool visible() const { return window_ && window_->visible(); }

    SettingsTab tab() const { return tab_; }
    int tabIndex() const { return indexOf(tab_); }
    QString title() const;
    // A selection in the tab bar.
    void select(SettingsTab tab);
    void selectIndex(int index);
    // Ctrl+Tab and Ctrl+Shift+Tab: the next or the previous tab, going round.
    Q_INVOKABLE void step(int steps) { select(stepped(tab_, steps)); }

    // A pane's measure of its content; acted on in a later turn of the loop.
    Q_INVOKABLE void reportHeight(double height, int tab);
    // The window got the focus.
    Q_INVOKABLE void activated();

    bool hasWindow() const { return window_ != nullptr; }
    bool waitingToShow() const { return waitingToShow_; }
    std::optional<double> storedHeight(SettingsTab tab) const;

signals:
    void tabChanged();

private:
    void contentHeight(double height, SettingsTab tab);
    void fit(bool animated);
    void reveal();
    void revealBody();

    Dependencies deps_;
    std::unique_ptr<SettingsSurface> window_;
    SettingsTab tab_ = SettingsTab::general;
    std::map<SettingsTab, double> heights_;
    bool waitingToShow_ = false;
    Lifetime lifetime_;
};

} // namespace tavlin
