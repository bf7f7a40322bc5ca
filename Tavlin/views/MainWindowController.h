#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QString>

#include <memory>
#include <optional>

class QQmlEngine;
class QSettings;
class QVariantAnimation;

namespace tavlin {

class ControlPanelModel;

// The main window: the application's header, the control panel and the footer, 440 wide,
// as high as its content with its top edge kept still, its place kept in the settings file.
class MainWindowController final : public QObject {
    Q_OBJECT

public:
    static constexpr int contentWidth = 440;
    // The settings key of the window's frame ("x y width height").
    static QString frameKey() { return QStringLiteral("TavlinMainWindow"); }

    MainWindowController(QQmlEngine& engine, ControlPanelModel& panel, QSettings& store, QObject* parent = nullptr);
    ~MainWindowController() override;

    QQuickWindow* window() const { return window_; }

    // Brings the window up: centred the first time it is ever shown, then raised and activated.
    void show();
    // Makes the content `height` high (rounded up) and 440 wide, after the current layout pass.
    Q_INVOKABLE void fit(double height);

signals:
    // The footer's button: the settings window with no particular tab.
    void settingsRequested();

private slots:
    void fitToContent();

private:
    void apply(int height);
    void settle();
    void saveFrame();
    std::optional<QString> savedFrame() const;
    bool canPlaceItself() const;

    QSettings& store_;
    QPointer<QQuickWindow> window_;
    std::unique_ptr<QObject> root_;
    QVariantAnimation* animation_ = nullptr;
    int targetHeight_ = 0;
    bool trimmed_ = false;
};

} // namespace tavlin
