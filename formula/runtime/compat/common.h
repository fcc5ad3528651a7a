// First header included by generated formula classes: the run-time core and
// the module interface (the class template's export macro).
#pragma once
#include "formula/codegen.h"
#include "formula/formula.h"
#include "formula/module.h"
#include "formula/public.h"
