#pragma once

#include "services/AdminScript.h"
#include "services/AppUpdater.h"
#include "services/InterfaceLanguage.h"
#include "services/LoginItem.h"
#include "services/Notifier.h"
#include "services/ServiceManager.h"

namespace tavlin {

// The process-wide services over the real system, each made on first use.
namespace Shared {

AdminScript& adminScript();
ServiceManager& serviceManager();
Notifier& notifier();
LoginItem& loginItem();
InterfaceLanguage& interfaceLanguage();
AppUpdater& appUpdater();

} // namespace Shared

} // namespace tavlin
