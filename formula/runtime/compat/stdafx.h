// Precompiled-header stand-in that generated bodies include on Windows only.
#pragma once
#include "common.h"
