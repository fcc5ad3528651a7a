// First header included by generated formula classes: the run-time core.
#pragma once
#include "formula/codegen.h"
#include "formula/formula.h"
#include "formula/public.h"
