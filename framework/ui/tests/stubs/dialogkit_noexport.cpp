// A library named dialogkit.so that exports no picker.
extern "C" __attribute__((visibility("default"))) int ShowOtherDlg() { return 1; }
