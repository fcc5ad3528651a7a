// The probe as a module built for another layout of the shared objects: its
// mark is not the host's. Hosts must refuse it.
#define PROBE_LAYOUT_EXPORT FORMULA_MODULE_LAYOUT_EXPORT(kFormulaLayoutMark ^ 1)
#include "probe.cpp"
