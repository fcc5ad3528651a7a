// What an instance's description block (IndicatorInfo) holds and where its
// lines point, the host lock that guards every instance and its results,
// the blocks by policy id, and the drawing records formulas send.
//
// A block describes one loaded formula to the chart and strategy windows:
// its output lines (series of the formula object, its icons and trades, and
// the three lists of drawing records of its policy id) and its parameters.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "formula/formula.h"
#include "formula/public.h"
#include "strategyhost/hostlock.h"

// --- the host lock (strategyhost/hostlock.h): every change of instances and their results ---

// --- blocks by policy id ---
IndicatorInfo* Pm_GetIndicatorInfoById(int policyId);
void Pm_SetIndicatorInfoById(int policyId, IndicatorInfo* info);
// Forgets the id's block when it is `info` (a newer block of the id stays).
void Pm_RemoveIndicatorInfoById(int policyId, const IndicatorInfo* info);

// The output lines of a formula, in the host's order: its curve, K-line and
// text series by key (an empty key skipped), "图标", "成交数据", then the
// policy's "字符串数据", "画线数据" and "变色K线" drawing lists (which come
// into being here); at most 20 lines, each from the defaults.
void Pm_FillIndicatorLines(IndicatorInfo& info, FormulaBase& formula, int policyId);
// The parameters: names of the formula, values of the module's property
// file "strParam" ("5/20") when it holds one value per parameter, else the
// formula's own values. `modulePath` is relative to the installation folder
// or absolute (a module of a run, anywhere); the property file lies beside
// it. Only read: a module without one keeps its own values and gets none.
void Pm_FillIndicatorParams(IndicatorInfo& info, const FormulaBase& formula, const std::string& modulePath);
// Restyle the first line of that name of the id's block (width, style, flag).
void Pm_SetIndicatorLineStyle(int policyId, const std::string& line, int width, int style, int flag);

// --- drawing records (coloured bars, line drawings, texts) per policy id ---
using PolicyDrawRecord = DrawingRecord;

class PolicyDrawStore {
 public:
  enum Kind { ColorBar = 0, Line = 1, Text = 3 };
  // Replaces the record of the key when it has the same time, else appends it.
  // Dropped when the policy has no lists yet (its block was never built).
  void Add(int policyId, int kind, int key, const PolicyDrawRecord& record);
  void Clear(int policyId);
  // The lists of a policy, created empty on first request; their addresses
  // stay valid for the life of the store.
  std::vector<PolicyDrawRecord>& GetColorBars(int policyId);
  std::vector<PolicyDrawRecord>& GetLines(int policyId);
  std::vector<PolicyDrawRecord>& GetTexts(int policyId);

 private:
  struct KindLists {
    std::map<int, std::vector<PolicyDrawRecord>> lists;
    std::map<int, std::map<int, size_t>> keys;
  };
  KindLists* Lists(int kind);
  KindLists m_colorBars, m_lines, m_texts;
};

PolicyDrawStore& Pm_GetDrawStore();
// A "|"-separated record of a formula (kind 0, 1, 3; kind 2 restyles a line).
void Pm_AddDrawRecord(const std::string& text, int policyId, double time);
