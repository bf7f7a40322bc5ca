#pragma once

#include <QObject>

#include <functional>

namespace tavlin {

// The application's keys, in every one of its windows: Ctrl+, the settings (on the tab they
// last showed), Ctrl+0 the main window, Ctrl+Q quit.
class ShellKeys final : public QObject {
    Q_OBJECT

public:
    struct Actions {
        std::function<void()> openSettings;
        std::function<void()> openWindow;
        std::function<void()> quit;
    };

    explicit ShellKeys(Actions actions, QObject* parent = nullptr);
    ~ShellKeys() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Actions actions_;
};

} // namespace tavlin
