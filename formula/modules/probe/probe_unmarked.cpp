// The probe as a module built before modules carried a layout mark: every
// export but FormulaLayoutMark. Hosts must refuse it.
#define PROBE_LAYOUT_EXPORT
#include "probe.cpp"
