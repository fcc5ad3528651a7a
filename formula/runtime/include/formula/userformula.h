// The indicator function classes built on the base function classes.
#pragma once
#include "formula/standardFun.h"
