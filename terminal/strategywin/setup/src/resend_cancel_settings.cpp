// The re-send and cancel settings: see resend_cancel_settings.h.
#include "setup/resend_cancel_settings.h"

#include <algorithm>

#include "marketdata/contracts.h"

ResendCancelPort ResendCancelPort::Live() {
  ResendCancelPort p;
  p.current = [](PolicyControlConfig& out) { Trade_GetPolicyTrade().GetPolicyControl(out); };
  p.save = [](const PolicyControlConfig& record) { return Trade_GetPolicyTrade().SavePolicyControlSetting(record); };
  p.userId = [] { return CFuturesInstrumentInfo::GetUserId(); };
  return p;
}

ResendCancelSettings::ResendCancelSettings(ResendCancelPort port) : m_port(std::move(port)) {}

ResendCancelForm ResendCancelSettings::Open() const {
  PolicyControlConfig record;
  if (m_port.current) m_port.current(record);
  return {record.nCancelTime, record.bAfterCancelReSend, record.nReSendNum};
}

bool ResendCancelSettings::Save(const ResendCancelForm& form) {
  PolicyControlConfig record;
  if (m_port.current) m_port.current(record);
  record.strRecentUser = m_port.userId ? m_port.userId() : std::string();
  record.nCancelTime = std::clamp(form.nCancelTime, 0, kMaxValue);
  record.bAfterCancelReSend = form.bAfterCancelReSend;
  record.nReSendNum = std::clamp(form.nReSendNum, 0, kMaxValue);
  return m_port.save && m_port.save(record);
}

void ResendCancelSettings::BuiltInDefaults(PolicyControlConfig& r) {
  r.bSound = true;
  r.nSoundCount = 3;
  r.strRecentUser.clear();
  r.strEmailList.clear();
  r.bSplitVol = true;
  r.nCancelTime = 6;
  r.bAfterCancelReSend = true;
  r.nReSendNum = 4;
}

ResendCancelForm ResendCancelSettings::UseDefaults(bool* saved) {
  PolicyControlConfig record;
  BuiltInDefaults(record);
  const bool ok = m_port.save && m_port.save(record);
  if (saved) *saved = ok;
  return {record.nCancelTime, record.bAfterCancelReSend, record.nReSendNum};
}
