// The run-time headers every generated formula class includes, compiled once
// with the toolchain (formula_pch.h.gch beside this file) and put in front of
// each generated source by the module build.
#include "common.h"
#include "standardFun.h"
#include "userformula.h"
