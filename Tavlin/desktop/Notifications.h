#pragma once

#include <QString>

namespace tavlin {

// Posts a notification, or drops it silently where notifications are not possible.
class Notifications {
public:
    virtual ~Notifications() = default;
    virtual void post(const QString& title, const QString& body) = 0;
};

} // namespace tavlin
