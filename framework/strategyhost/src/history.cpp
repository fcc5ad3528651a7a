// History recalculation and playback of the store's owners. Their drivers
// (recalculation over a bar count, playback steps, the model's history run)
// are not part of this build yet: each says so in the log once and computes
// nothing, so a caller sees a failure rather than an empty success.
#include <atomic>

#include "foundation/log.h"
#include "strategyhost/host.h"

namespace {

void SayNotBuilt(std::atomic<bool>& said, const char* name) {
  if (!said.exchange(true)) Log_Default(name, "%s: 历史数据重算尚未提供", name);
}

}  // namespace

void Pm_ReCalAllHisFormula(PolicyOwnerKey, int) {
  static std::atomic<bool> said{false};
  SayNotBuilt(said, "Pm_ReCalAllHisFormula");
}

std::int64_t Pm_UseHisCalPolicyFromKbarNum(PolicyOwnerKey, std::int64_t, int, int) {
  static std::atomic<bool> said{false};
  SayNotBuilt(said, "Pm_UseHisCalPolicyFromKbarNum");
  return -1;
}

bool Pm_PlayBackCalPolicy(PolicyOwnerKey, const TickValue&) {
  static std::atomic<bool> said{false};
  SayNotBuilt(said, "Pm_PlayBackCalPolicy");
  return false;
}

void Pm_HistoryPlaybackForModal(PolicyOwnerKey, const std::string&, const std::string&, const std::string&, int,
                                int) {
  static std::atomic<bool> said{false};
  SayNotBuilt(said, "Pm_HistoryPlaybackForModal");
}
