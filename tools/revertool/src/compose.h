// The roll-back tool's composition: every service its run asks of the
// machine, in one list (the window adds its own: status, boxes, waiting).
#pragma once

#include "revertool/rollback_run.h"

RollbackServices Revertool_Compose();
