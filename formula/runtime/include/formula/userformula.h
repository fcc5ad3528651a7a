// The indicator function classes built on the base function classes.
#pragma once
#include "formula/standardFun.h"
#include "formula/functions/averages.h"
#include "formula/functions/extremes.h"
#include "formula/functions/dispersion.h"
#include "formula/functions/directional.h"
#include "formula/functions/trend.h"
#include "formula/functions/oscillators.h"
#include "formula/generated_functions.h"
