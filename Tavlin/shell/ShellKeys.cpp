/*
 * Filters the application's events for as long as the object lives and turns three shortcuts into
 * calls of the given callbacks.
 */
#include "ShellKeys.h"

#include <QGuiApplication>
#include <QKeyEvent>

namespace tavlin {

ShellKeys::ShellKeys(Actions actions, QObject* parent) : QObject(parent), actions_(std::move(actions))
{
    qGuiApp->installEventFilter(this);
}

ShellKeys::~ShellKeys()
{
    if (qGuiApp)
        qGuiApp->removeEventFilter(this);
}

bool ShellKeys::eventFilter(QObject* watched, QEvent* event)
{
    // A key reaches its window before the window's own controls: one place for all windows.
    if (event->type() != QEvent::KeyPress || !watched->isWindowType())
        return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    // Control must be the one modifier, so Ctrl+Shift+Q passes through. The keypad bit is masked
    // out, which lets Ctrl+0 work from the number pad too.
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::ControlModifier)
        return QObject::eventFilter(watched, event);
    const std::function<void()>* action = nullptr;
    switch (key->key()) {
    case Qt::Key_Comma:
        action = &actions_.openSettings;
        break;
    case Qt::Key_0:
        action = &actions_.openWindow;
        break;
    case Qt::Key_Q:
        action = &actions_.quit;
        break;
    default:
        return QObject::eventFilter(watched, event);
    }
    if (*action)
        (*action)();
    // The key is consumed even when its callback is empty, so the window does not see it.
    return true;
}

} // namespace tavlin
