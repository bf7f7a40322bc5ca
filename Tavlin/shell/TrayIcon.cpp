/*
 * Builds a tray icon and its menu once, in the constructor, and from then on keeps them in step
 * with the session, the preferences and the updater. Their change signals lead to update(), which
 * reads the state afresh, so no signal has to say what changed. Clicks go the other way: to the
 * session or the updater directly, or to the owner through the openWindow callback and the
 * signals.
 */
#include "TrayIcon.h"

#include "PawIcon.h"
#include "UpdateAnswer.h"

#include <QActionGroup>
#include "Translations.h"
#include "texts/Texts.h"

namespace tavlin {

TrayIcon::TrayIcon(SessionController& engine, Preferences& preferences, AppUpdater& updater,
                   std::optional<QString> language, std::function<void()> openWindow, QObject* parent)
    : QObject(parent), engine_(engine), preferences_(preferences), updater_(updater), openWindow_(std::move(openWindow))
{
    QAction* open = menu_.addAction(localized("Вікно Tavlin"));
    connect(open, &QAction::triggered, this, [this] { openWindow_(); });
    toggle_ = menu_.addAction(QString());
    connect(toggle_, &QAction::triggered, this, [this] { engine_.toggle(); });
    update_ = menu_.addAction(QString());
    update_->setVisible(updater_.isSupported());
    // Decides at the click by the same updateWaiting() that picks the text in update(), so one
    // entry serves both to check and to show what was found.
    connect(update_, &QAction::triggered, this, [this] {
        if (updater_.updateWaiting())
            updater_.showUpdate();
        else
            updater_.checkForUpdates();
    });
    connect(&updater_, &AppUpdater::changed, this, &TrayIcon::update);
    connect(&updater_, &AppUpdater::answered, this, [this](AppUpdater::Outcome outcome) { showUpdateAnswer(updater_, outcome); });
    // The interface language; a change takes effect with a restart that keeps the session.
    QMenu* languages = menu_.addMenu(localized("Мова"));
    // Exclusive by default: checking one language unchecks the other.
    auto* group = new QActionGroup(languages);
    const std::pair<std::optional<QString>, QString> choices[] = {
        {std::nullopt, localized("Як у системі")},
        {QStringLiteral("uk"), QStringLiteral("Українська")},
        {QStringLiteral("en"), QStringLiteral("English")},
    };
    for (const auto& [code, title] : choices) {
        QAction* choice = languages->addAction(title);
        choice->setCheckable(true);
        // Compares optionals: no language matches only the nullopt row, and a code outside the
        // list, such as "de", leaves every row unchecked.
        choice->setChecked(code == language);
        group->addAction(choice);
        // The lambda outlives the loop, so it keeps its own copy of the code.
        connect(choice, &QAction::triggered, this, [this, code = code] { emit languageChosen(code); });
    }
    menu_.addSeparator();
    QAction* quit = menu_.addAction(localized("Завершити Tavlin"));
    connect(quit, &QAction::triggered, this, &TrayIcon::quitRequested);
    // The tray does not take ownership of the menu; both are members here.
    tray_.setContextMenu(&menu_);
    connect(&tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            openWindow_();
    });
    connect(&engine_, &SessionController::changed, this, &TrayIcon::update);
    connect(&preferences_, &Preferences::showTimeInMenuBarChanged, this, &TrayIcon::update);
    // Gives the toggle and update entries their first texts, as they were added with empty ones.
    update();
}

void TrayIcon::update()
{
    const int state = static_cast<int>(engine_.iconState());
    if (state != shownState_) {
        shownState_ = state;
        tray_.setIcon(pawIcon(engine_.iconState()));
    }
    toggle_->setText(engine_.isActive() ? localized("Вимкнути сеанс") : localized("Увімкнути сеанс"));
    toggle_->setEnabled(!engine_.busy());
    update_->setText(updater_.updateWaiting() ? localized("Доступне оновлення…") : localized("Перевірити оновлення…"));
    // Trays rarely show text beside an icon; the remaining time goes into the tooltip.
    QString tip = QStringLiteral("Tavlin");
    // Needs both a remaining time and the preference; otherwise the tooltip is the bare name.
    if (const auto left = engine_.remaining(); left && preferences_.showTimeInMenuBar())
        tip += QStringLiteral(" — ") + Texts::clock(*left);
    if (tray_.toolTip() != tip)
        tray_.setToolTip(tip);
}

} // namespace tavlin
