// Description blocks and the drawing-record store.
#include "strategyhost/indicatorinfo.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "foundation/indicators.h"
#include "foundation/install.h"
#include "foundation/text.h"
#include "platform/json.h"
#include "settings/strategysettings.h"

namespace {

// Builds the description block of a policy, its drawing lines and parameters, and keeps the
// drawing records addressed to that policy. Lines hold pointers into the formula and into the draw
// store, so both must outlive the block. Filling the lines also opens the policy's record lists; a
// record parsed before that is dropped by the store. The id map and the store share the host lock,
// which is taken again by nested calls on one thread. The map only refers to blocks and never
// deletes them.
std::map<int, IndicatorInfo*>& InfoById() {
  static std::map<int, IndicatorInfo*> map;
  return map;
}

// At most 49 bytes and the terminator are kept. The name goes in as an argument, so a percent sign
// in it stays plain text.
void CopyName(char (&target)[50], const std::string& text) { std::snprintf(target, sizeof target, "%s", text.c_str()); }

// Takes the next slot of the fixed array, or returns null when it is full, which callers test. The
// count goes on from its present value, so a block to be filled afresh must start at zero.
IndicatorProperty* NewLine(IndicatorInfo& info, const std::string& name, DRAW_TYPE style) {
  if (info.nArryTargetSize >= IndicatorInfo::kMaxTargets) return nullptr;
  IndicatorProperty& line = info.arryTarget[info.nArryTargetSize++];
  // A reused slot is wiped first, so a series pointer from earlier use cannot remain beside the
  // one the caller sets.
  line = IndicatorProperty{};
  CopyName(line.name, name);
  line.targetStyle = style;
  return &line;
}

}  // namespace

// The lock covers the lookup only. A caller that goes on to use the block must keep it alive, for
// example by holding the host lock around both steps.
IndicatorInfo* Pm_GetIndicatorInfoById(int policyId) {
  std::lock_guard guard(Pm_HostLock());
  const auto it = InfoById().find(policyId);
  return it == InfoById().end() ? nullptr : it->second;
}

void Pm_SetIndicatorInfoById(int policyId, IndicatorInfo* info) {
  std::lock_guard guard(Pm_HostLock());
  if (info == nullptr)
    InfoById().erase(policyId);
  else
    InfoById()[policyId] = info;
}

// Removes the entry only while it still names this block. If id 7 was set to block A and then to
// B, a late removal with A leaves B in place.
void Pm_RemoveIndicatorInfoById(int policyId, const IndicatorInfo* info) {
  std::lock_guard guard(Pm_HostLock());
  const auto it = InfoById().find(policyId);
  if (it != InfoById().end() && it->second == info) InfoById().erase(it);
}

// Named series come first and the fixed entries last, so when the array fills up the fixed ones
// are the first to be left out. Series with an empty key get no line.
void Pm_FillIndicatorLines(IndicatorInfo& info, FormulaBase& formula, int policyId) {
  for (auto& [key, series] : formula.time_Value_type_map) {
    if (key.empty()) continue;
    if (IndicatorProperty* line = NewLine(info, key, DRAW_CURVE)) line->CurveTypeVecPtr = &series;
  }
  for (auto& [key, series] : formula.kbar_type_map) {
    if (key.empty()) continue;
    if (IndicatorProperty* line = NewLine(info, key, DRAW_K_LINE)) line->KBarTypeVecPtr = &series;
  }
  for (auto& [key, series] : formula.string_type_map) {
    if (key.empty()) continue;
    if (IndicatorProperty* line = NewLine(info, key, DRAW_STRING)) line->StringTypeVecPtr = &series;
  }
  if (IndicatorProperty* line = NewLine(info, "图标", DRAW_ICON)) line->IconTypeVecPtr = &formula.m_iconTypeVec;
  if (IndicatorProperty* line = NewLine(info, "成交数据", DRAW_TRADE)) line->TradeDataVecPtr = &formula.m_tradeDataVec;
  // The getters create the policy's list on first use, and this is what lets PolicyDrawStore::Add
  // accept records for the id later.
  PolicyDrawStore& store = Pm_GetDrawStore();
  if (IndicatorProperty* line = NewLine(info, "字符串数据", DRAW_IMAGE))
    line->textDrawVecPtr = &store.GetTexts(policyId);
  if (IndicatorProperty* line = NewLine(info, "画线数据", DRAW_IMAGE)) line->lineDrawVecPtr = &store.GetLines(policyId);
  if (IndicatorProperty* line = NewLine(info, "变色K线", DRAW_IMAGE))
    line->colourBarVecPtr = &store.GetColorBars(policyId);
}

namespace fs = std::filesystem;

namespace {

// "strParam" of a module's property file ("" without one). A file below the
// installation is read as the settings files are; one elsewhere (beside a
// module of a run) straight from where it is.
std::string PropertyParamText(const std::string& modulePath) {
  const fs::path property = File_ModulePropertyFile(modulePath);
  const fs::path install = fs::path(File_GetInstallDir()).lexically_normal();
  const fs::path full = property.is_absolute() ? property.lexically_normal() : fs::path(File_GetFullPath(property));
  // With the error code a failed check counts as no file instead of throwing.
  std::error_code ec;
  if (!fs::is_regular_file(full, ec)) return {};
  // For an installation at /app, /app/cfg/a.json becomes cfg/a.json and counts as inside, while
  // /tmp/a.json becomes ../tmp/a.json and counts as outside. An empty result means the two paths
  // have no relation.
  const fs::path below = full.lexically_relative(install);
  if (!below.empty() && *below.begin() != "..") {
    PreviewKlineCfg cfg;
    CPreviewKlineFileToJson file;
    file.LoadFile(PreviewKlineKeyTable, below.string(), &cfg);
    return cfg.strParam;
  }
  std::string text;
  Json::Value root;
  if (!File_ReadFileToString(text, full.string()) || !plat::ParseJsonObject(text, root)) return {};
  const Json::Value& param = root["strParam"];
  return param.isString() || param.isNumeric() ? param.asString() : std::string();
}

}  // namespace

// Values come wholly from the file or wholly from the formula. With three names, two file values
// are ignored, and of four the first three are used.
void Pm_FillIndicatorParams(IndicatorInfo& info, const FormulaBase& formula, const std::string& modulePath) {
  std::vector<double> values = formula.m_VarVec;
  if (!modulePath.empty()) {
    std::vector<double> fromFile = PreviewKline_ParseParams(PropertyParamText(modulePath));
    // Too few values cannot fill the parameters: the module's defaults stay.
    if (!fromFile.empty() && fromFile.size() >= formula.m_strVarVec.size()) values = std::move(fromFile);
  }
  info.nArryParSize = 0;
  for (size_t i = 0; i < formula.m_strVarVec.size() && info.nArryParSize < IndicatorInfo::kMaxParams; ++i) {
    Parameter& p = info.arryPar[info.nArryParSize++];
    p = Parameter{};
    CopyName(p.name, formula.m_strVarVec[i]);
    // The formula's own values may be fewer than its names; the rest read 0.
    p.par = i < values.size() ? values[i] : 0.0;
  }
}

void Pm_SetIndicatorLineStyle(int policyId, const std::string& line, int width, int style, int flag) {
  // Held across the lookup and the writes, so the entry cannot be removed in between by code that
  // honours the lock.
  std::lock_guard guard(Pm_HostLock());
  IndicatorInfo* info = Pm_GetIndicatorInfoById(policyId);
  if (info == nullptr) return;
  for (int i = 0; i < info->nArryTargetSize; ++i) {
    IndicatorProperty& target = info->arryTarget[i];
    if (line != target.name) continue;
    target.lwidth = static_cast<unsigned>(width);
    target.lstyle = static_cast<LINE_TYPE>(style);
    target.flag = flag != 0;
    return;
  }
}

PolicyDrawStore::KindLists* PolicyDrawStore::Lists(int kind) {
  switch (kind) {
    case ColorBar: return &m_colorBars;
    case Line: return &m_lines;
    case Text: return &m_texts;
    default: return nullptr;
  }
}

// A key stands for its latest record. Key 5 at time 10 goes to index 0; sent again at time 10 it
// replaces index 0; at time 11 it is appended as index 1 and the key moves there, leaving the
// older record drawn.
void PolicyDrawStore::Add(int policyId, int kind, int key, const PolicyDrawRecord& record) {
  std::lock_guard guard(Pm_HostLock());
  KindLists* k = Lists(kind);
  if (k == nullptr) return;
  const auto list = k->lists.find(policyId);
  if (list == k->lists.end()) return;
  auto& keys = k->keys[policyId];
  const auto known = keys.find(key);
  // The getters hand out the list itself, so the remembered index is checked against its present
  // size.
  if (known != keys.end() && known->second < list->second.size() &&
      std::fabs(list->second[known->second].time - record.time) <= 1e-8) {
    list->second[known->second] = record;
    return;
  }
  list->second.push_back(record);
  keys[key] = list->second.size() - 1;
}

// Lists are emptied but not erased: line pointers stay usable and Add still finds the policy. The
// key indexes must go too, as they point into the old contents.
void PolicyDrawStore::Clear(int policyId) {
  std::lock_guard guard(Pm_HostLock());
  for (KindLists* k : {&m_colorBars, &m_lines, &m_texts}) {
    const auto list = k->lists.find(policyId);
    if (list == k->lists.end()) continue;
    list->second.clear();
    k->keys[policyId].clear();
  }
}

std::vector<PolicyDrawRecord>& PolicyDrawStore::GetColorBars(int policyId) {
  std::lock_guard guard(Pm_HostLock());
  return m_colorBars.lists[policyId];
}

std::vector<PolicyDrawRecord>& PolicyDrawStore::GetLines(int policyId) {
  std::lock_guard guard(Pm_HostLock());
  return m_lines.lists[policyId];
}

std::vector<PolicyDrawRecord>& PolicyDrawStore::GetTexts(int policyId) {
  std::lock_guard guard(Pm_HostLock());
  return m_texts.lists[policyId];
}

PolicyDrawStore& Pm_GetDrawStore() {
  static PolicyDrawStore store;
  return store;
}

// Fields are split at the bar, and absent ones read as 0 or empty text. "2|MA5|3|0|1" stores
// nothing: it gives line MA5 width 3, style 0 and a set flag.
void Pm_AddDrawRecord(const std::string& text, int policyId, double time) {
  std::vector<std::string> f;
  Str_Split("|", text, f);
  auto Int = [&f](size_t i) { return i < f.size() ? std::atoi(f[i].c_str()) : 0; };
  auto Num = [&f](size_t i) { return i < f.size() ? std::strtod(f[i].c_str(), nullptr) : 0.0; };
  auto Text = [&f](size_t i) { return i < f.size() ? f[i] : std::string(); };
  PolicyDrawRecord r;
  r.colour = -1;
  r.width = 1;
  int key = -1;
  const int kind = Int(0);
  switch (kind) {
    case PolicyDrawStore::ColorBar:
      r.price1 = Num(1);
      r.price2 = Num(2);
      r.price3 = Num(3);
      r.price4 = Num(4);
      r.colour = Int(5);
      r.hollow = Int(6) != 0;
      key = Int(7);
      break;
    case PolicyDrawStore::Line:
      r.price1 = Num(1);
      r.price2 = Num(2);
      r.colour = Int(3);
      r.width = Int(4);
      r.lineStyle = Int(5);
      key = Int(6);
      break;
    case 2:
      Pm_SetIndicatorLineStyle(policyId, Text(1), Int(2), Int(3), Int(4));
      return;
    case PolicyDrawStore::Text:
      r.text = Text(1);
      r.price1 = Num(2);
      r.colour = Int(3);
      key = Int(4);
      break;
    default:
      // An unknown kind still reaches Add, which finds no list for it and drops the record.
      break;
  }
  r.time = time;
  Pm_GetDrawStore().Add(policyId, kind, key, r);
}
