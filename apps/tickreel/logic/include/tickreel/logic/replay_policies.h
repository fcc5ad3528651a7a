// The strategies of a replay remembered per user, user/<id>/High_Policy_Cfg.json:
// {"policy": [record, ...]} with one record of 51 "/"-joined fields per
// strategy model ("%d" 32-bit, "%lld" 64-bit, "%f" six decimals; fields 4 and
// 5 the text "0"; three tab characters after field 24), the JSON value null
// with no model. A "/" or "%" inside a code, a name or a model name is
// written as "%2F" or "%25", so the fields never shift and the text reads
// back whole. A record is at most 1023 bytes: a longer one is refused (a log
// line names the model), never cut.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "settings/strategysettings.h"

inline constexpr int kPolicyRecordFields = 51;
inline constexpr std::size_t kPolicyRecordMaxBytes = 1023;

// The record of a model; nothing (logged) when it would pass 1023 bytes.
std::optional<std::string> Replay_PolicyRecord(const AutoTradeParam& p);
// The model of a record; nothing unless it holds exactly 51 fields.
std::optional<AutoTradeParam> Replay_ParsePolicyRecord(const std::string& record);

class ReplayPolicyFile {
 public:
  explicit ReplayPolicyFile(std::string path) : m_path(std::move(path)) {}
  // Writes the models' records (refused ones left out), replacing the file whole.
  bool Write(const std::vector<AutoTradeParam>& models) const;
  // The records whose model name is one of `models`, in file order.
  std::vector<AutoTradeParam> Read(const std::set<std::string>& models) const;

 private:
  std::string m_path;
};
