#pragma once

#include "road_log.h"

// The message-centre road: the real notifyhub in a throw-away installation
// (its socket in a runtime folder of the road's own), the business server a
// suitesrv of the local servers holding one unread notice for user "demo",
// the mail account a local smtpsink (config/MailAccount.json, mode 0600, its
// password made for the run), the user's recipients and a crash hand-off of
// the user in system/error/crash.txt. The road names the user on the socket
// as the terminal does; a drive file (mode 0600) waits until the notice is
// listed and popped up and pictures the window
// (build/screenshots/demo/msgcentre_road.png); a close request ends it. The
// figures: the mails the sink received (the crash report and the notice),
// the notice listed and the picture; not ok, said why, when one is missing.
RoadOutcome RunMessageCentreRoad();
