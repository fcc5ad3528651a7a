// Records, type names and enumerations shared by the formula run-time, the
// formula classes built on it and the strategy host that loads them.
//
// Host and modules are compiled from this one header with the same compiler
// and standard library, so the records below are the contract between them.
// TickValue is also the record of the history files, hence its fixed size.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <vector>

// The run-time is built twice from one source: the desktop build that every
// formula module carries, and the phone build (FORMULA_PHONE_BUILD, library
// formula_runtime_phone) linked into strategies built for phones. The
// sources test this constant where the two builds' rules differ. The phone
// build compares without the -100000 rule, plots every value unfiltered,
// books trade records with fee 0, sends the position-clear request as handle
// code HANDLE_CLEAR_POSITION with the strategy id, fills the clearing closes
// by the fill-price model, sends the query numbers of TradeQueryType as they
// stand (HostQueryCode), takes its application folder from g_Formula_AppPath,
// reads window elements with NsRight in Highest/Lowest/Extremes/CrossOver/
// CrossUnder, computes the plain SMA (no guard on Length), prints its log
// texts and traces to standard output and removes no file in FileDelete.
// tests/build_rules_test.cpp is the table of these rules, run against both.
#ifdef FORMULA_PHONE_BUILD
inline constexpr bool kFormulaPhoneBuild = true;
#else
inline constexpr bool kFormulaPhoneBuild = false;
#endif

// Script data types.
using Numeric = double;
using Integer = int32_t;
using Bool = int32_t;
using String = std::string;
using NumericRef = Numeric&;
using BoolRef = Bool&;
using StringRef = String&;
using NumericSeries = std::vector<Numeric>;
using BoolSeries = std::vector<Bool>;
using StringSeries = std::vector<String>;
using NumericArray = std::vector<Numeric>;
using BoolArray = std::vector<Bool>;
using StringArray = std::vector<String>;
using NumericArrayRef = NumericArray&;
using BoolArrayRef = BoolArray&;
using StringArrayRef = StringArray&;

// The invalid number of scripts (InvalidNumeric): not a number, shown as "无效值".
inline constexpr Numeric ERR_NUM = std::numeric_limits<Numeric>::quiet_NaN();
inline constexpr Bool True = 1;
inline constexpr Bool False = 0;
inline constexpr int m_Null = 0;

enum SIGNAL_KIND {
  SIGNAL_NO = 0,
  SHORT_BUY = 1,   // open short
  SHORT_SELL = 2,  // close short
  LONG_BUY = 3,    // open long
  LONG_SELL = 4,   // close long
  SIGNAL_WARNING = 5,
};

// DRAW_IMAGE: the target carries the host's drawing records (candles, sticks,
// texts and pictures) instead of plot points.
enum DRAW_TYPE {
  DRAW_NO = 0,
  DRAW_CURVE = 1,
  DRAW_K_LINE = 2,
  DRAW_STRING = 3,
  DRAW_ICON = 4,
  DRAW_TRADE = 5,
  DRAW_IMAGE = 6,
};

enum PRICE_TYPE { SELL_PRICE = 1, BUY_PRICE = 2, NOW_PRICE = 3, NOW_VOL = 4, SELL_VOL = 5, BUY_VOL = 6 };

enum HR_TYPE { UNKNOWN_DATA = 0, HIS_DATA = 1, REAL_DATA = 2 };

enum LINE_TYPE {
  LINE_TYPE_SOLID = 0,
  LINE_TYPE_DOT = 1,
  LINE_TYPE_THIN_COLUMN = 2,
  LINE_TYPE_COARSE_COLUMN1 = 3,
  LINE_TYPE_COARSE_COLUMN2 = 4,
  LINE_TYPE_SOLID_COLUMN = 5,
  LINE_TYPE_EMPTY_COLUMN = 6,
  LINE_TYPE_SOLID_CYCLE = 7,
  LINE_TYPE_EMPTY_CYCLE = 8,
};

enum COMPARE_TYPE {
  COMPARE_GREATER = 0,
  COMPARE_LESS = 1,
  COMPARE_EQUAL = 2,
  COMPARE_GREATER_EQUAL = 3,
  COMPARE_LESS_EQUAL = 4,
  COMPARE_NOT_EQUAL = 5,
};

enum TOOLICONTYPE { BUY = 0, SELL = 1, SELLSHORT = 2, BUYTOCOVER = 3, SELL_SELLSHORT = 4, BUYTOCOVER_BUY = 5 };

enum EXTERN_FUN_ENUM { FUN_GetIndicatorValue = 0, FUN_TradeOrder = 1, FUN_TradeHandleFun = 2, FUN_Trade_Query = 3 };

enum TradeQueryType {
  NoQuery = 0,
  FreeMargin = 1,
  TotalPosition = 2,
  TodayBuyPosition = 3,
  TodaySellPosition = 4,
  MarketPositionEnum = 5,
  AskPrice = 6,
  BidPrice = 7,
  Last = 8,
  LastVol = 9,
  AskVol = 10,
  BidVol = 11,
  Q_BarsSinceEntry = 12,
  BuyPosition = 13,
  SellPosition = 14,
  CurrentEquity = 15,
  BuyAvgPrice = 16,
  BuyProfitLoss = 17,
  SellAvgPrice = 18,
  SellProfitLoss = 19,
  UpdateLogicTrade = 20,
  ClearPolicyPositionQuery = 43,  // desktop: clear the strategy's position at the host
};

// Handle codes of the host callback FUN_TradeHandleFun.
enum TRADE_HANDLE_TYPE {
  HANDLE_SOUND = 0,           // a sound name (the desktop host ignores it)
  HANDLE_CLEAR_POSITION = 1,  // phone build: clear the strategy's position (data: the int strategy id)
  HANDLE_FILE_LINE = 1,       // desktop: append the second text as a line to the file named by the first
  HANDLE_QUEUE = 2,           // desktop: queue the record for the main window (commentary)
  HANDLE_DRAW = 3,            // desktop: a "|"-separated drawing record
};

// One bar or one tick; all zero when constructed. Also the history-file record.
// A run's stop request as the host and a running formula share it: the host
// sets `asked` from any thread; the host's walk over the bars looks at it
// after every bar and a script's For and While loops every few thousand
// turns, and whichever ends the run before its last bar sets `cut`.
struct FormulaStopRequest {
  std::atomic<bool> asked{false};
  std::atomic<bool> cut{false};
  void Reset() {
    asked.store(false);
    cut.store(false);
  }
};

// Thrown out of a script's loop when its run is asked to stop; the module's
// Execute ends the pass there (FORMULA_MODULE_EXPORTS catches it).
struct FormulaStopped {};

struct TickValue {
  char instrumentCode[32];
  double tradeTime;  // seconds since 1970
  double open;
  double close;
  double high;
  double low;
  double volume;
  double interest;
  double buyPrice;  // best bid
  double buyVolume;
  double sellPrice;  // best ask
  double sellVolume;

  TickValue() { std::memset(this, 0, sizeof(*this)); }
};
static_assert(sizeof(TickValue) == 120, "TickValue is the 120-byte history-file record");

// One trading-time segment of an instrument.
struct TimeSlice {
  int64_t preTime = 0;
  int64_t endTime = 0;
};

// One instrument's description, filled by the host's contract service.
struct InstrumentDetailInfo {
  std::string strInstrumentName;    // instrument code
  std::string strInstrumentNameCh;  // display name
  std::string strInstrumentCh;      // product name
  std::string strProductCode;       // product code (such as "AP")
  std::string strExchangeCode;
  std::string strExchangeName;
  std::string strContractText;  // a further text of the host's contract list
  std::string strPriceUnit;
  std::string strTradeUnit;
  double dTradeUnit = 0;  // value of one minimum price step
  std::string strMinChange;
  double dMinChange = 0;
  int nMinMove = 0;
  double dPriceScale = 0;
  double dMargin = 0.4;
  double dCtpMargin = 0.4;
  double dOnePriceMoney = 0;  // money value of a price change of 1 for one lot
  int nReserveNum = 0;
  std::string strDayStartTime;
  std::string strDayEndTime;
  std::string strTradeStartTime;
  std::string strTradeEndTime;
  std::string strTimeremarks;
  std::vector<TimeSlice> tradeTime;
  double dCommission = 0.0003;
  int bIsDanBian = 0;
  bool isPass = false;
  std::string strUpDownLimit;
};

// One trade signal of the logical position book.
struct TradeType {
  std::string strCode;
  SIGNAL_KIND direction = SIGNAL_NO;
  double price = 0;
  int vol = 0;
  double tradeTime = 0;
  double fee = 0;  // the desktop build carries the bar index here
};

// One plot point.
struct CurveType {
  double m_time = 0;
  double m_value = 0;
  int m_color = 0;
  CurveType() = default;
  CurveType(double time, double value, int color) : m_time(time), m_value(value), m_color(color) {}
};

// One drawing record of a strategy as the host keeps it for the chart: a
// candle (high, low and the two body ends in price 1 to 4, hollow body), a
// stick from price 1 to price 2 (width, line style 1 = dotted), or a text or
// picture anchored at price 1. Records are sorted by time; several may share
// a bar.
struct DrawingRecord {
  double time = 0;  // seconds since 1970: the bar the record belongs to
  int colour = 0;   // COLORREF
  double price1 = 0;
  double price2 = 0;
  double price3 = 0;
  double price4 = 0;
  bool hollow = false;
  int width = 0;
  int lineStyle = 0;
  std::string text;  // text to write, or a ".bmp" icon name, or a ".png" picture file
};
static_assert(sizeof(DrawingRecord) == 96, "the 96-byte drawing record of the modules' layout");

// One text output.
struct StringType {
  double m_time = 0;
  std::string m_value;
};

// One icon on a bar (m_IconId -1 marks a bar without icon).
struct IconType {
  double m_time = 0;
  double m_value = 0;
  int m_IconId = -1;
  bool m_bFlag = false;  // stored for the host
  int m_nValue2 = 0;     // stored for the host
};

// What a module hands to the host callback FUN_TradeHandleFun.
struct TradeHandleRecord {
  std::string text;   // file name, commentary text or drawing record
  std::string text2;  // the line to append (file records)
  int32_t id = 0;     // strategy id
  int32_t key = 0;    // bar index of a commentary record
  double time = 0;    // bar time
  int64_t value = 0;  // not read by the host
};

struct Parameter {
  char name[50] = {};
  double par = 0;
};

// One output line of an indicator as the host describes it.
struct IndicatorProperty {
  char name[50] = {};
  DRAW_TYPE targetStyle = DRAW_NO;
  long lcolor = 0xFFFF;
  unsigned lwidth = 1;
  LINE_TYPE lstyle = LINE_TYPE_SOLID;
  unsigned long kColorUp = 255;
  unsigned long KColorDown = 65280;
  bool flag = true;  // shown: the chart draws the line (a formula may hide it)
  std::vector<CurveType>* CurveTypeVecPtr = nullptr;
  std::vector<TickValue>* KBarTypeVecPtr = nullptr;
  std::vector<StringType>* StringTypeVecPtr = nullptr;
  std::vector<IconType>* IconTypeVecPtr = nullptr;
  std::vector<TradeType>* TradeDataVecPtr = nullptr;
  // DRAW_IMAGE targets: the host's drawing records of the strategy.
  std::vector<DrawingRecord>* colourBarVecPtr = nullptr;  // candles, one per bar in bar order
  std::vector<DrawingRecord>* lineDrawVecPtr = nullptr;   // sticks
  std::vector<DrawingRecord>* textDrawVecPtr = nullptr;   // texts and pictures
};

// The host's description of one loaded indicator or strategy.
struct IndicatorInfo {
  static constexpr int kMaxTargets = 20;
  static constexpr int kMaxParams = 50;
  char name[50];
  char chName[50];
  char paramName[50];
  IndicatorProperty arryTarget[kMaxTargets];
  int nArryTargetSize;
  Parameter arryPar[kMaxParams];
  int nArryParSize;
  unsigned numShowRect;
  unsigned valCycle;
  unsigned unitCycle;
  int indicatorID;
  int policyId;
  std::int64_t ownerKey;  // owner key of the instance in the strategy host

  IndicatorInfo() { Init(); }
  void Init() {
    name[0] = chName[0] = paramName[0] = '\0';
    for (auto& t : arryTarget) t = IndicatorProperty{};
    for (auto& p : arryPar) p = Parameter{};
    nArryTargetSize = 0;
    nArryParSize = 0;
    numShowRect = 0;
    valCycle = 60;
    unitCycle = 1;
    indicatorID = -1;
    policyId = -1;
    ownerKey = 0;
  }
  void InitIndicatorProperty(IndicatorProperty& p) const { p = IndicatorProperty{}; }
  int arryPar_size() const { return nArryParSize; }
  bool arryPar_push_back(const Parameter& p) {
    if (nArryParSize >= kMaxParams) return false;
    arryPar[nArryParSize++] = p;
    return true;
  }
  int arryTarget_size() const { return nArryTargetSize; }
  bool arryTarget_push_back(const IndicatorProperty& p) {
    if (nArryTargetSize >= kMaxTargets) return false;
    arryTarget[nArryTargetSize++] = p;
    return true;
  }
};

// The host's list of the indicators of one contract (main chart and minute
// chart). The run-time itself never reads it; it is declared here because
// host and modules share this header.
struct ContractIndicatorVec {
  unsigned unitDataSource = 0;
  std::string marketCode;
  std::string marketName;
  std::string contractCode;
  std::string contractName;
  int nDot = 0;
  double unitChange = 0;
  double yesterdayPrice = 0;
  InstrumentDetailInfo instrumentDetailInfo;
  std::vector<IndicatorInfo*> arryIndicator;        // not owned
  std::vector<IndicatorInfo*> arryIndicatorMinute;  // not owned
};

// Automatic-trading parameters of a formula, written by the host. Window
// times are seconds since midnight.
struct FormulaAutoTradeParam {
  bool isSetParam = false;
  int nBuyNum = 0;
  int addJump = 0;
  double dAddPrice = 0;
  int64_t tradeDate1 = 0, tradeDate2 = 0;
  bool isSetTradeTime = false;
  int64_t tradeTime1 = 0, tradeTime2 = 0;
  bool isSetFilterTime1 = false;
  int64_t filterTime1 = 0, filterTime2 = 0;
  bool isSetFilterTime2 = false;
  int64_t filterTime3 = 0, filterTime4 = 0;
  bool isSetFilterTime3 = false;
  int64_t filterTime5 = 0, filterTime6 = 0;
  bool isCloseEveryDay = false;
  int64_t sellTime = 0, sellTimeEnd = 0;
  bool isCloseEndDay = false;
  int64_t endCloseTime = 0, endCloseTimeEnd = 0;
  bool isSettlementDayCloseDay = false;
  int64_t settlementDayCloseTime = 0, settlementDayCloseTimeEnd = 0;
};

// Filled by generated debug-trace code and passed to m_DebugFunPtr.
struct debugCallBackInfo {
  int m_lineNo;
  char m_strExternVar[500];
  char m_strInlineVar[1000];
  char m_strContent[500];
  char m_strVarArray[500];
};

struct DateStruct {
  int year = 0, month = 0, day = 0;
};
struct TimeStruct {
  int hour = 0, minute = 0, second = 0;
};

class FormulaDataFunClass;

using TimeValueTypeVec = std::vector<CurveType>;
using KBarTypeVec = std::vector<TickValue>;
using StringTypeVec = std::vector<StringType>;
using TimeValueTypeMap = std::map<std::string, TimeValueTypeVec>;
using KBarTypeMap = std::map<std::string, KBarTypeVec>;
using StringTypeMap = std::map<std::string, StringTypeVec>;
using StringTypeMap1 = std::map<std::string, std::string>;
using IconTypeVec = std::vector<IconType>;
using TradeTypeVec = std::vector<TradeType>;
using FormulaDataFunClassVec = std::vector<FormulaDataFunClass*>;
using lpDebugFun = void (*)(debugCallBackInfo*);
