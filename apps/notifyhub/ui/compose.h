// notifyhub's composition: every service its window uses, in one list (the
// store, the business host, the probe, the popup setting, the link opener,
// the tray), and the start-up in its order.
#pragma once

#include <string>

#include "notifyhub_dlg.h"

inline constexpr const char* kNotifyhubCrashModule = "NOTIFYHUB";
inline constexpr const char* kNotifyhubLogFile = "system/error/message.txt";

NotifyhubServices Notifyhub_Compose();
// "Notifyhub" or "Notifyhub_Sp": the instance lock of the edition.
std::string Notifyhub_InstanceName();
