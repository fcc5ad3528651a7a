// Process start-up shared by every program of the suite.
#include "foundation/foundation.h"
