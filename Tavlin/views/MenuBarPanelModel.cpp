/*
 * Turns the session's state and a set of callbacks into the titles, flags and actions of the
 * panel's rows. Nothing is cached: getters compute on each read, and a session change is forwarded
 * as changed() so that bindings read again. The invokable methods all go through run(), which
 * announces the choice before it acts.
 */
#include "MenuBarPanelModel.h"

#include "Translations.h"

namespace tavlin {

MenuBarPanelModel::MenuBarPanelModel(SessionController& engine, Actions actions, QObject* parent)
    : QObject(parent), engine_(engine), actions_(std::move(actions))
{
    connect(&engine_, &SessionController::sessionChanged, this, &MenuBarPanelModel::changed);
}

QString MenuBarPanelModel::panelTitle() const
{
    return localized("Відкрити панель Tavlin");
}

QString MenuBarPanelModel::windowTitle() const
{
    return localized("Відкрити вікно Tavlin");
}

QString MenuBarPanelModel::settingsTitle() const
{
    return localized("Налаштування…");
}

bool MenuBarPanelModel::updateRowShown() const
{
    // Calling an empty std::function throws, so it is tested first; without the callback the row
    // stays hidden.
    return actions_.updatesSupported && actions_.updatesSupported();
}

bool MenuBarPanelModel::updateBadge() const
{
    return actions_.updateWaiting && actions_.updateWaiting();
}

QString MenuBarPanelModel::updateTitle() const
{
    return updateBadge() ? localized("Доступне оновлення…") : localized("Перевірити оновлення…");
}

QString MenuBarPanelModel::quitTitle() const
{
    return engine_.isActive() ? localized("Повернути сон і вийти") : localized("Вийти з Tavlin");
}

void MenuBarPanelModel::run(const std::function<void()>& action)
{
    // The panel goes first, so that what the row opens comes up in front.
    emit rowChosen();
    // An action left unset still closes the panel and does nothing more.
    if (action)
        action();
}

void MenuBarPanelModel::openWindow()
{
    run(actions_.openWindow);
}

void MenuBarPanelModel::openSettings()
{
    run(actions_.openSettings);
}

void MenuBarPanelModel::checkForUpdates()
{
    run(actions_.checkForUpdates);
}

void MenuBarPanelModel::quit()
{
    run(actions_.quit);
}

} // namespace tavlin
