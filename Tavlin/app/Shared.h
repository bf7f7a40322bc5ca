#pragma once

#include "registration/AdminScript.h"
#include "updates/AppUpdater.h"
#include "desktop/InterfaceLanguage.h"
#include "desktop/LoginItem.h"
#include "desktop/Notifier.h"
#include "registration/ServiceManager.h"
#include "power/SleepHolders.h"

namespace tavlin {

// The process-wide services over the real system, each made on first use.
namespace Shared {

AdminScript& adminScript();
ServiceManager& serviceManager();
Notifier& notifier();
LoginItem& loginItem();
InterfaceLanguage& interfaceLanguage();
AppUpdater& appUpdater();
SleepHolders& sleepHolders();

} // namespace Shared

} // namespace tavlin
