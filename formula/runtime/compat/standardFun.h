// Second header included by generated formula classes: the base function classes.
#pragma once
#include "formula/standardFun.h"
