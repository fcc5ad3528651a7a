// The base function classes that scripts call as member function objects.
#pragma once
#include "formula/codegen.h"
#include "formula/functions/sums.h"
