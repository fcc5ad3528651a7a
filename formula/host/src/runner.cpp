// The test host's run: the host doubles behind the callback table, the
// calling order of a strategy host, and the JSON report.
#include "formula/runner.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <span>
#include <string_view>
#include <thread>

#include "formula/loader.h"
#include "formula/bars.h"
#include "formula/json_lines.h"
#include "formula/plot_files.h"
#include "platform/fileio.h"
#include "platform/memory.h"

namespace formula_host {
namespace {

// Backs the bar store's room with memory a piece at a time, ahead of the
// bars read, on a thread of its own: neither the formula's thread (no page
// faults where it stores the bars) nor the reading thread (the kernel's
// work of backing some hundred MiB) pays for it. The room moves (when the
// file holds more bars than expected) only while no piece is being backed.
class StoreBacking {
 public:
  // The series' own room is backed; the series itself reserves it.
  explicit StoreBacking(FormulaBars& bars) : m_bars(bars), m_store(bars.Vector()), m_thread([this] { Work(); }) {}
  ~StoreBacking() { Stop(); }
  StoreBacking(const StoreBacking&) = delete;
  StoreBacking& operator=(const StoreBacking&) = delete;

  // On the reading thread: `read` bars are read; their room and a piece
  // more get backed (the thread is woken once the bars near the end of the
  // room backed).
  void Ahead(size_t read) {
    bool wake = false;
    {
      const std::lock_guard lock(m_mutex);
      if (read + kPieceBars / 2 <= m_wanted) return;
      m_wanted = read + kPieceBars;
      wake = m_idle;
    }
    if (wake) m_changed.notify_all();
  }
  // On the formula's thread: room for `bars` bars in all.
  void Reserve(size_t bars) {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return !m_busy; });
    const size_t before = m_store.capacity();
    m_bars.reserve(bars);
    if (m_store.capacity() != before) m_backed = 0;
    if (m_idle) m_changed.notify_all();
  }
  // The thread is done and gone (before the store's room is handed back).
  void Stop() {
    {
      const std::lock_guard lock(m_mutex);
      m_stop = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable()) m_thread.join();
  }

 private:
  void Work() {
    std::unique_lock lock(m_mutex);
    for (;;) {
      m_idle = true;
      m_changed.wait(lock, [this] { return m_stop || m_backed < std::min(m_wanted, m_store.capacity()); });
      m_idle = false;
      if (m_stop) return;
      const size_t from = m_backed, to = std::min(m_wanted, m_store.capacity());
      TickValue* const room = m_store.data();
      m_busy = true;
      lock.unlock();
      plat::PrefaultForWrite(room + from, (to - from) * sizeof(TickValue));
      lock.lock();
      m_busy = false;
      m_backed = std::max(m_backed, to);
      m_changed.notify_all();  // a Reserve may wait for the piece
    }
  }

  static constexpr size_t kPieceBars = 16384;  // about 2 MiB
  FormulaBars& m_bars;
  KBarTypeVec& m_store;  // its own bars: only their room is touched here
  std::mutex m_mutex;
  std::condition_variable m_changed;
  size_t m_backed = 0;  // bars of the present room backed
  size_t m_wanted = 0;  // bars of the room to back
  bool m_idle = false, m_busy = false, m_stop = false;
  std::thread m_thread;  // last: starts once the rest is made
};

struct QueryName {
  int code;
  const char* name;
  bool quote;  // answered from the quotes, else from the account
};
constexpr QueryName kQueryNames[] = {
    {1, "FreeMargin", false},     {2, "TotalPosition", false},   {7, "AskPrice", true},
    {8, "BidPrice", true},        {9, "Last", true},             {10, "LastVol", true},
    {11, "AskVol", true},         {12, "BidVol", true},          {28, "BuyPosition", false},
    {29, "SellPosition", false},  {30, "CurrentEquity", false},  {31, "BuyAvgPrice", false},
    {32, "BuyProfitLoss", false}, {33, "SellAvgPrice", false},   {34, "SellProfitLoss", false},
    {35, "UpdateLogicTrade", false}, {43, "ClearPosition", false},
};

// The process-wide host double that the callback table reaches. The lines of
// the callbacks are kept until the run ends: a bar file refused halfway
// leaves nothing on the output.
class HostDouble {
 public:
  explicit HostDouble(const RunOptions& options) : m_options(options) {}

  std::string& Text() { return m_text; }
  std::string_view Time(double seconds) { return m_time.Format(seconds); }

  double IndicatorValue(const char* name, int bar, int policyId) {
    const auto it = m_options.indicators.find(name != nullptr ? name : "");
    const double answer = it != m_options.indicators.end() ? it->second : std::nan("");
    JsonLine(m_text)
        .Number("answer", answer)
        .Int("bar", bar)
        .Plain("entry", "GetIndicatorValue")
        .Plain("event", "callback")
        .Text("name", name != nullptr ? name : "")
        .Int("policy", policyId);
    return answer;
  }

  Bool TradeOrder(const char* code, SIGNAL_KIND kind, int lots, double price, int policyId) {
    JsonLine(m_text)
        .Int("answer", 1)
        .Text("code", code != nullptr ? code : "")
        .Int("direction", static_cast<int>(kind))
        .Plain("entry", "TradeOrder")
        .Plain("event", "callback")
        .Int("lots", lots)
        .Int("policy", policyId)
        .Number("price", price);
    return 1;
  }

  double TradeHandle(int code, const void* data) {
    JsonLine line(m_text);
    line.Int("answer", 1).Int("code", code).Plain("entry", "TradeHandleFun").Plain("event", "callback");
    if (code == HANDLE_SOUND) {
      line.Text("text", data != nullptr ? static_cast<const char*>(data) : "");
    } else if (data != nullptr) {
      const auto* r = static_cast<const TradeHandleRecord*>(data);
      if (code == HANDLE_DRAW) {
        std::vector<std::string_view> fields;
        const std::string_view text = r->text;
        size_t start = 0;
        for (;;) {
          const size_t bar = text.find('|', start);
          fields.push_back(text.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start));
          if (bar == std::string_view::npos) break;
          start = bar + 1;
        }
        line.Texts("fields", fields);
      }
      line.Int("id", r->id).Int("key", r->key).Text("text", r->text).Text("text2", r->text2).Plain("time", Time(r->time));
    }
    return 1;
  }

  double TradeQuery(const char* code, int number, int hostCode) {
    double answer = kNoHostValue;
    const std::string name = HostQueryName(hostCode);
    for (const auto& q : kQueryNames) {
      if (q.code != hostCode) continue;
      const auto& table = q.quote ? m_options.quotes : m_options.account;
      const auto it = table.find(name);
      if (it != table.end()) answer = it->second;
    }
    JsonLine(m_text)
        .Number("answer", answer)
        .Text("code", code != nullptr ? code : "")
        .Plain("entry", "TradeQuery")
        .Plain("event", "callback")
        .Text("name", name)
        .Int("number", number)
        .Int("query", hostCode);
    return answer;
  }

 private:
  const RunOptions& m_options;
  std::string m_text;
  LocalTimeText m_time;
};

HostDouble* g_host = nullptr;

Numeric CbIndicatorValue(const char* name, int bar, int policyId) {
  return g_host != nullptr ? g_host->IndicatorValue(name, bar, policyId) : std::nan("");
}
Bool CbTradeOrder(const char* code, SIGNAL_KIND kind, int lots, double price, int policyId) {
  return g_host != nullptr ? g_host->TradeOrder(code, kind, lots, price, policyId) : 0;
}
double CbTradeHandle(int code, const void* data) { return g_host != nullptr ? g_host->TradeHandle(code, data) : 0; }
double CbTradeQuery(const char* code, int number, int query) {
  return g_host != nullptr ? g_host->TradeQuery(code, number, query) : kNoHostValue;
}

const ExternFunTable kHostTable{CbIndicatorValue, CbTradeOrder, CbTradeHandle, CbTradeQuery};

const char* DirectionName(SIGNAL_KIND k) {
  switch (k) {
    case LONG_BUY: return "Buy";
    case LONG_SELL: return "Sell";
    case SHORT_BUY: return "SellShort";
    case SHORT_SELL: return "BuyToCover";
    default: return "";
  }
}

// Writes the text out whenever a piece of it is ready, so the results of a
// long run are never held whole.
class Output {
 public:
  explicit Output(std::ostream& out, std::string& text) : m_out(out), m_text(text) {}
  ~Output() { Flush(); }
  void Ready() {
    if (m_text.size() >= (1 << 20)) Flush();
  }
  void Flush() {
    m_out.write(m_text.data(), static_cast<std::streamsize>(m_text.size()));
    m_text.clear();
  }

 private:
  std::ostream& m_out;
  std::string& m_text;
};

bool ReportResults(const FormulaBase& f, HostDouble& host, PlotFiles* taken, Output& output, std::string& error) {
  std::string& text = host.Text();
  if (taken != nullptr) {
    for (const auto& [name, points] : f.time_Value_type_map) {
      // The line of a point, as JsonLine writes it, from the text between
      // its colour and its time made once for all points of the curve.
      std::string middle = ",\"event\":\"plot\",\"name\":";
      JsonLine::AppendQuoted(middle, name);
      middle += ",\"time\":\"";
      constexpr std::string_view kHead = "{\"color\":", kValue = "\",\"value\":";
      std::string line;
      auto write = [&](const CurveType* from, size_t count) {
        for (const CurveType& p : std::span(from, count)) {
          const std::string_view time = host.Time(p.m_time);
          line.resize(kHead.size() + 12 + middle.size() + time.size() + kValue.size() + JsonLine::kNumberRoom + 2);
          char* w = line.data();
          std::memcpy(w, kHead.data(), kHead.size());
          w = std::to_chars(w + kHead.size(), w + kHead.size() + 12, p.m_color).ptr;
          std::memcpy(w, middle.data(), middle.size());
          w += middle.size();
          std::memcpy(w, time.data(), time.size());
          w += time.size();
          std::memcpy(w, kValue.data(), kValue.size());
          w = JsonLine::WriteNumber(w + kValue.size(), p.m_value);
          *w++ = '}';
          *w++ = '\n';
          text.append(line.data(), static_cast<size_t>(w - line.data()));
          output.Ready();
        }
      };
      // The points the run handed over first, then those the formula kept.
      if (!taken->ForEach(name, write, error)) return false;
      write(points.data(), points.size());
    }
    for (const auto& [name, texts] : f.string_type_map) {
      for (const StringType& t : texts) {
        JsonLine(text).Plain("event", "text").Text("name", name).Plain("time", host.Time(t.m_time)).Text("value", t.m_value);
        output.Ready();
      }
    }
    if (f.m_iconTypeVecPtr != nullptr) {
      for (const IconType& icon : *f.m_iconTypeVecPtr) {
        if (icon.m_IconId < 0) continue;
        JsonLine(text)
            .Plain("event", "icon")
            .Int("id", icon.m_IconId)
            .Plain("time", host.Time(icon.m_time))
            .Number("value", icon.m_value);
        output.Ready();
      }
    }
  }
  // A trade's line as JsonLine writes it ("action", "bar", "code",
  // "direction", "event", "price", "time", "vol"), from fixed pieces.
  std::string code, line;
  for (const TradeType& t : f.m_tradeDataVec) {
    code.clear();
    JsonLine::AppendQuoted(code, t.strCode);
    const std::string_view action = DirectionName(t.direction), time = host.Time(t.tradeTime);
    constexpr std::string_view kAction = "{\"action\":\"", kBar = "\",\"bar\":", kCode = ",\"code\":",
                               kDirection = ",\"direction\":", kPrice = ",\"event\":\"trade\",\"price\":",
                               kTime = ",\"time\":\"", kVol = "\",\"vol\":";
    line.resize(kAction.size() + action.size() + kBar.size() + kCode.size() + code.size() + kDirection.size() +
                kPrice.size() + kTime.size() + time.size() + kVol.size() + 2 * JsonLine::kNumberRoom + 2 * 12 + 2);
    char* w = line.data();
    auto put = [&w](std::string_view piece) {
      std::memcpy(w, piece.data(), piece.size());
      w += piece.size();
    };
    put(kAction);
    put(action);
    put(kBar);
    w = JsonLine::WriteNumber(w, t.fee);
    put(kCode);
    put(code);
    put(kDirection);
    w = std::to_chars(w, w + 12, static_cast<int>(t.direction)).ptr;
    put(kPrice);
    w = JsonLine::WriteNumber(w, t.price);
    put(kTime);
    put(time);
    put(kVol);
    w = std::to_chars(w, w + 12, t.vol).ptr;
    *w++ = '}';
    *w++ = '\n';
    text.append(line.data(), static_cast<size_t>(w - line.data()));
    output.Ready();
  }
  return true;
}

}  // namespace

std::string HostQueryName(int hostCode) {
  for (const auto& q : kQueryNames)
    if (q.code == hostCode) return q.name;
  return {};
}

int Run(const RunOptions& options, std::ostream& out, std::string& error) {
  // Both files are looked at before either is opened.
  for (const std::string* path : {&options.modulePath, &options.barsPath}) {
    if (auto refused = plat::RefusedDataFile(*path, plat::kMaxDataFileBytes)) {
      error = std::move(*refused);
      return 3;
    }
  }
  BarFile file;
  if (!file.Open(options.barsPath, error)) return 3;
  std::shared_ptr<formula::FormulaModule> module = formula::FormulaModule::Load(options.modulePath, error);
  if (!module) return 4;

  HostDouble host(options);
  g_host = &host;
  struct Reset {
    ~Reset() { g_host = nullptr; }
  } reset;
  SysFunction sys;
  sys.SetExternFun(&kHostTable);

  auto instance = formula::FormulaInstance::Create(module, &sys, error);
  if (!instance) return 4;
  FormulaBase* f = instance->Formula();
  f->m_hrType = options.mode;
  f->m_handleDatahrType = options.mode;
  f->m_PolicyId = options.policyId;
  f->SetInitMoney(options.initMoney);

  // Parameters: declared defaults, overridden by name.
  const std::vector<std::string> names = instance->ParamNames();
  std::vector<double> values = instance->ParamValues();
  values.resize(names.size(), 0.0);
  for (const auto& [name, value] : options.params) {
    size_t i = 0;
    while (i < names.size() && names[i] != name) ++i;
    if (i == names.size()) {
      error = "the formula has no parameter \"" + name + "\"";
      return 2;
    }
    values[i] = value;
  }
  instance->Clear();
  instance->SetParams(values);

  FormulaDataFunClass descriptor;
  descriptor.SetInfo(options.code, options.period, NOW_PRICE, nullptr);
  FormulaDataFunClass* data = instance->Bind(descriptor);
  if (data == nullptr) {
    error = "the module refused the data binding";
    return 4;
  }
  InstrumentDetailInfo info;
  info.strInstrumentName = options.code;
  info.dMinChange = options.minChange;
  info.dOnePriceMoney = options.onePriceMoney;
  info.dTradeUnit = options.onePriceMoney * options.minChange;
  info.dMargin = info.dCtpMargin = options.margin;
  data->m_instrumentDetailInfo = info;

  // Without plot output the formula keeps no plot points either: its plot
  // calls find no line store (as in a host that draws no chart).
  if (options.noPlots) f->time_Value_type_map_ptr = nullptr;

  // The bars go to the formula as they are read (the file is read and
  // parsed on a thread of its own meanwhile); room for all of them is taken
  // at once from the file's size (the formula's series follow the bar
  // store's room), and a thread of its own backs it with memory ahead of the bars.
  FormulaBars& store = data->KBarData;
  StoreBacking backing(store);
  backing.Reserve(file.ExpectedBars());
  char code[sizeof(TickValue::instrumentCode)] = {};
  std::snprintf(code, sizeof code, "%s", options.code.c_str());
  // A tick's code and quote; whole bars get theirs on the reading thread.
  const auto finish = [&code, &options](TickValue& tick) {
    std::memcpy(tick.instrumentCode, code, sizeof code);
    tick.sellPrice = options.noQuote ? 0 : tick.close + options.spread;
    tick.buyPrice = options.noQuote ? 0 : tick.close - options.spread;
  };
  const bool wholeBars = options.ticksPerBar <= 1;
  auto feed = [&](const TickValue& source, bool first) {
    if (first) {
      if (store.size() == store.capacity()) backing.Reserve(store.size() + store.size() / 8 + 4096);
      store.push_back(source);
    } else {
      store.MutableBack() = source;
    }
    data->m_IsInsertOneBar = first;
    TickValue& tick = store.MutableBack();
    if (!wholeBars) finish(tick);
    data->m_tv = tick;
    instance->Execute();
  };
  // The plot points of bars gone by go to temporary files as the run goes
  // (their lines are written after the run, behind the callbacks).
  PlotFiles taken(options.plotPiecePoints > 0 ? options.plotPiecePoints : PlotFiles::kPiecePoints);
  const size_t spillBars = std::max<size_t>(options.plotSpillBars, 1);
  size_t sinceSpill = 0;
  // Told before the first bar, the lines back only the room they write.
  if (!options.noPlots) f->SpillPlots(taken);
  int bars = 0;
  const bool read = file.ForEachBlockAhead([&](const TickValue* block, size_t count) {
    for (const TickValue* bar = block; bar != block + count; ++bar) {
      ++bars;
      if (wholeBars) {
        feed(*bar, true);
      } else {
        bool first = true;
        for (const TickValue& tick : SplitBar(*bar, options.ticksPerBar)) {
          feed(tick, first);
          first = false;
        }
      }
      if (++sinceSpill == spillBars && !options.noPlots) {
        sinceSpill = 0;
        f->SpillPlots(taken);
      }
    }
  }, error, 1024, [&](TickValue* block, size_t count, size_t read) {
    // On the reading thread.
    if (wholeBars) std::for_each(block, block + count, finish);
    backing.Ahead(read);
  });
  backing.Stop();
  if (!read) return 3;

  // The bars are through: the store's room, most of the run's memory, goes
  // back to the system on a thread of its own while the results are written
  // (handing back a few hundred MiB page by page takes a while).
  std::jthread release([room = store.TakeOwn()]() mutable { KBarTypeVec().swap(room); });

  Output output(out, host.Text());
  if (!ReportResults(*f, host, options.noPlots ? nullptr : &taken, output, error)) return 1;
  JsonLine(host.Text())
      .Int("bars", bars)
      .Plain("event", "summary")
      .Int("long", f->m_logicPositionLongCount)
      .Number("longAvgPrice", f->m_dModalLongPositionAvgPrice)
      .Number("money", f->m_useMoney)
      .Int("short", f->m_logicPositionShortCount)
      .Number("shortAvgPrice", f->m_dModalShortPositionAvgPrice)
      .Int("trades", static_cast<int>(f->m_tradeDataVec.size()));
  return 0;
}

}  // namespace formula_host
