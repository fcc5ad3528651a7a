// The Hq_* exports of quotefeed.so over the library's one HqAdapter.
#include <cstdlib>
#include <exception>

#include "platform/installdir.h"
#include "quotefeed/hq_adapter.h"

#define HQ_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

quotefeed::HqAdapter& Adapter() {
  static quotefeed::HqAdapter adapter;
  return adapter;
}

// No exception may cross into the host.
template <typename F>
auto Guarded(const char* name, F&& f, decltype(f()) failed) noexcept -> decltype(f()) {
  try {
    return f();
  } catch (const std::exception& e) {
    quotefeed::WriteLog(std::string("<") + name + ">:" + e.what());
  } catch (...) {
    quotefeed::WriteLog(std::string("<") + name + ">:unknown error");
  }
  return failed;
}

}  // namespace

HQ_EXPORT bool Hq_Init(HqDataFun dataFun, HqMsgFun msgFun, const char* serverAddress, int port) {
  // The library's folder is its host program's; a test host may name another
  // one (this changes the library's own view only, never the host's).
  if (const char* dir = std::getenv("QUOTEFEED_PROGRAM_DIR"); dir && *dir)
    plat::SetProgramDirOverride(dir);
  return Guarded("Hq_Init", [&] { return Adapter().Init(dataFun, msgFun, serverAddress, port); },
                 false);
}

HQ_EXPORT void Hq_Delete() {
  Guarded("Hq_Delete", [] { Adapter().Delete(); return 0; }, 0);
}

HQ_EXPORT void Hq_SetDataFun(HqDataFun dataFun) { Adapter().SetDataFun(dataFun); }

HQ_EXPORT void Hq_SetMsgFun(HqMsgFun msgFun) { Adapter().SetMsgFun(msgFun); }

HQ_EXPORT bool Hq_Sub_Code(const char* code) {
  return Guarded("Hq_Sub_Code", [&] { return Adapter().SubCode(code); }, false);
}

HQ_EXPORT bool Hq_UnSub_Code(const char* code) {
  return Guarded("Hq_UnSub_Code", [&] { return Adapter().UnSubCode(code); }, false);
}
