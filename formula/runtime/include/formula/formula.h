// The formula object core: the bound data source, the base of every formula
// and function object, and the series operations generated code relies on.
//
// A formula object owns its data sources and result containers; the function
// objects it holds point at those same containers (SetMap), so that they read
// the formula's bars and may plot into its maps. Series are vectors kept
// oldest first; offset 0 is the newest value. A pass that starts a new bar
// appends, every other pass of the same bar overwrites the newest value.
#pragma once

#include <cmath>
#include <cstdint>
#include <ctime>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "formula/SysFunction.h"
#include "formula/public.h"

// The engine version every formula class is generated for; the host refuses others.
inline constexpr const char* kFormulaEngineVersion = "V1.1";

// One series of bars (or ticks) of one instrument and period. Offsets count
// back from the newest bar: 0 is the newest, 1 the one before it.
class FormulaDataFunClass {
 public:
  enum DAY_INFO { YEAR = 0, MONTH = 1, DAY = 2, HOUR = 3, MINUTE = 4, SECOND = 5, WEEK = 6 };

  std::string m_Exchange_Code;
  int m_dlt = 0;  // bar period in seconds, 0 for ticks
  PRICE_TYPE m_priceType = static_cast<PRICE_TYPE>(0);
  KBarTypeVec KBarData;
  bool m_IsInsertOneBar = false;
  std::string m_dataHandle;
  std::string m_kDataHandle;
  int m_hisDataNum = 0;
  Numeric m_Infinite = std::numeric_limits<double>::quiet_NaN();
  InstrumentDetailInfo m_instrumentDetailInfo;
  TickValue m_tv;

  FormulaDataFunClass() = default;
  FormulaDataFunClass(const FormulaDataFunClass& other) { *this = other; }
  // Copies the description of the series only: code, period, price type,
  // new-bar flag and the host's stream keys.
  FormulaDataFunClass& operator=(const FormulaDataFunClass& other);

  void Clear();
  void SetInfo(const std::string& code, int period, PRICE_TYPE priceType, const InstrumentDetailInfo* info);

  // The bar `offset` back from the newest, or null.
  const TickValue* BarDataPtr(int offset) const;

  Numeric Open(int offset = 0) const;
  Numeric High(int offset = 0) const;
  Numeric Low(int offset = 0) const;
  Numeric Close(int offset = 0) const;
  Numeric Vol(int offset = 0) const;
  Numeric BarTime(int offset = 0) const;
  Numeric Time(int offset = 0) const;
  Numeric OpenInt() const;
  int BarCount() const { return static_cast<int>(KBarData.size()); }
  int CurrentBar() const { return BarCount() - 1; }
  Integer BarStatus() const;
  Integer BarType() const;
  Bool HistoryDataExist() const { return True; }
  Numeric CurrentTime() const;
  time_t CurrentTimeInside() const;
  Integer Date() const;
  Integer Year() const;
  Integer Month() const;
  Integer Day() const;
  Integer Hour() const;
  Integer Minute() const;
  Integer Second() const;
  Integer Weekday() const;
  std::string GetDayInfo(time_t t, DAY_INFO part) const;
  String ExchangeName() const { return m_instrumentDetailInfo.strExchangeName; }
};

bool Formula_IsNumber(double v);
bool Formula_IsFiniteNumber(double v);
// Local time of `t` in one of ten text forms (0..9); other kinds give "".
std::string Formula_TimeToString(time_t t, int kind);
time_t Formula_GetHistoryDate(time_t t);
time_t Formula_GetHistoryTime(time_t t);
// The folder of the running program, without a trailing '/'.
std::string Formula_GetAppPath1();
// Conversion used for loop bounds: rounded half away from zero, clamped to int.
int DoubleToInt(double v);

class FormulaBase {
 public:
  enum PositionStatus {
    Status_No = 0,
    Status_HasPosition = 1,
    Status_HasLongPosition = 2,
    Status_HasShortPosition = 3,
    Status_HasNoPosition = 4,
    Status_HasNoLongPosition = 5,
    Status_HasNoShortPosition = 6,
  };

  std::string m_fomulaName;
  std::string m_fomulaChName;
  FormulaDataFunClassVec formula_data_fun_class_Vec;
  FormulaDataFunClassVec* formula_data_fun_class_Vec_ptr;
  TimeValueTypeMap time_Value_type_map;
  TimeValueTypeMap* time_Value_type_map_ptr;
  KBarTypeMap kbar_type_map;
  KBarTypeMap* kbar_type_map_ptr;
  StringTypeMap string_type_map;
  StringTypeMap* string_type_map_ptr;
  IconTypeVec m_iconTypeVec;
  IconTypeVec* m_iconTypeVecPtr = nullptr;
  int m_DataIndex = 0;
  bool* m_isUpdate_ptr;
  bool m_isUpdate = false;
  NumericSeries m_IntoValue;
  std::vector<std::string> m_strVarVec;
  std::vector<double> m_VarVec;
  SysFunction* m_SysFunPtr = nullptr;
  lpDebugFun m_DebugFunPtr = nullptr;
  Numeric m_Infinite = std::numeric_limits<double>::quiet_NaN();
  Numeric m_PolicyId = -1.0;
  int m_logicPositionLongCount = 0;
  int m_logicPositionShortCount = 0;
  double m_dModalLongPositionAvgPrice = 0;
  double m_dModalShortPositionAvgPrice = 0;
  StringTypeMap1 m_CommentaryMap;
  StringTypeMap1* m_CommentaryMap_ptr = nullptr;
  HR_TYPE m_hrType = UNKNOWN_DATA;
  bool m_IsEnableTrade = true;
  double m_initMoney = 0;
  double m_useMoney = 0;
  TradeTypeVec m_tradeDataVec;
  HR_TYPE m_handleDatahrType = HIS_DATA;
  FormulaAutoTradeParam m_formulaAutoTradeParam;
  std::string m_strCompileEngineVer;
  std::string m_strImportIndicator;

  FormulaBase();
  FormulaBase(const FormulaBase&) = delete;
  FormulaBase& operator=(const FormulaBase&) = delete;
  virtual ~FormulaBase();

  // Slots of the classes built on this base.
  virtual void SetFormulaName() = 0;
  virtual void InitVar() = 0;
  virtual void UserSetMap(StringTypeMap1* commentary, StringTypeMap* strings, TimeValueTypeMap* curves,
                          KBarTypeMap* kbars, FormulaDataFunClassVec* data, bool* isUpdate, SysFunction* sys,
                          IconTypeVec* icons) = 0;
  virtual void ClearFormulaData() = 0;

  // Point this object at another object's containers, then hand them on.
  void SetMap(StringTypeMap1* commentary, StringTypeMap* strings, TimeValueTypeMap* curves, KBarTypeMap* kbars,
              FormulaDataFunClassVec* data, bool* isUpdate, SysFunction* sys, IconTypeVec* icons);

  // The i-th bound data source (an empty source when i is out of range).
  FormulaDataFunClass& Data(int i);
  int DataSize() const { return static_cast<int>(formula_data_fun_class_Vec_ptr->size()); }
  FormulaDataFunClassVec& DataVec() { return *formula_data_fun_class_Vec_ptr; }
  void KDataBind(FormulaDataFunClass* data);
  void KDataUBind(FormulaDataFunClass* data);
  // Unbind a data source; the object stays valid (the host still holds it)
  // and is freed with the formula object.
  void ReleaseData(FormulaDataFunClass* data);
  HR_TYPE GetDataStatus() const { return m_handleDatahrType; }
  bool GetUpdateStatus() const { return *m_isUpdate_ptr; }
  void SetInitMoney(double money);

  // Store the value for the current bar.
  void SetNumToNS(Numeric value, NumericSeries& s);
  void SetNumToNS(Bool value, BoolSeries& s);
  void SetNumToNS(const String& value, StringSeries& s);
  template <typename T, typename V>
  void InsertDataAuto(std::vector<T>& s, const V& value) {
    SetSeriesValue(s, static_cast<T>(value));
  }

  Numeric Ns(const NumericSeries& s, int offset) const;
  Numeric NsRight(const NumericSeries& s, int offset) const;
  Bool Bs(const BoolSeries& s, int offset) const;
  Bool BsRight(const BoolSeries& s, int offset) const;
  // An assignable element `offset` bars before the newest (a scratch value
  // when the series is shorter, so a write is dropped rather than misplaced).
  Numeric& NsLeft(NumericSeries& s, int offset);
  Bool& BsLeft(BoolSeries& s, int offset);
  String& NsLeft(StringSeries& s, int offset);

  // Reset the run results, keeping parameters and bindings.
  void ClearSelf();

  // ---- Plot, drawing and text output ----
  // Add the current bar's point to the line `name` (BarsBack > 0 rewrites an
  // earlier point instead). Locator is not used.
  void PlotNumeric(Numeric time, const std::string& name, Numeric number, Numeric locator = 0, int color = -1,
                   int barsBack = 0);

 protected:
  // Number of bars of data source 0 (0 when nothing is bound).
  size_t FirstDataBarCount() const;

  template <typename T>
  void SetSeriesValue(std::vector<T>& s, const T& value) {
    if (*m_isUpdate_ptr && s.size() < FirstDataBarCount()) {
      s.push_back(value);
    } else if (!s.empty()) {
      s.back() = value;
    }
  }

 protected:
  // Output names whose first values passed the plot filter, and the names
  // whose leading invalid points are still to be blanked (true: pending).
  std::set<std::string> m_plotAcceptedNames;
  std::map<std::string, bool> m_plotPendingNames;

 private:
  FormulaDataFunClassVec m_unboundData;
  FormulaDataFunClass m_emptyData;
  Numeric m_numericSink = 0;
  Bool m_boolSink = 0;
  String m_stringSink;
};

// Base of the one formula class of a module.
class FormulaTemplate : public FormulaBase {
 public:
  std::vector<std::string> m_strIndicatorVec;
  std::map<std::string, std::map<int, double>> m_fomulaQueue;

  virtual void SetFormlaVar(Numeric value) = 0;
  virtual Numeric Calculate() = 0;

  // Take the host's bridge and point the object at its own containers.
  void Init(void* sysFunction);
  // One run over the current data; false when data source 0 has no bars.
  bool Execute();
  // End of a run.
  void ReturnHandle();
  // Another indicator's line value at a bar, cached for the run.
  Numeric GetIndicatorValue(const std::string& name, int bar, int unused = 0);
};

// Base of the function classes.
class FunTemplate : public FormulaBase {};
