// The probe built for an older engine version: hosts must refuse it.
#define PROBE_ENGINE_VERSION "V1.0"
#include "probe.cpp"
