// The three forms of the page words and their tables.
#include "workspace/page_words.h"

#include <QWidget>

#include <algorithm>
#include <array>

#include "chart/chart_control.h"
#include "ui/window_bus.h"

namespace {

constexpr std::array<std::string_view, 18> kCommands = {
    "Left", "Right", "Top", "Bottom", "AddList", "AddGraph", "Save", "New", "CloseSplitter",
    "DBCLK", "Template", "MutilContract", "MutilCycle", "CloseWorkSpace", "Black", "White", "MagagePage", "SavePage"};
constexpr std::array<std::string_view, 7> kKeywords = {"SWND_POINT", "MINUTE", "ENTERGRAPH", "MODIFYGRAPH",
                                                       "TRADER_MSG", "ADDUSERMSG_MSG", "Modify_Code"};
constexpr std::array<std::string_view, 7> kEvents = {"ADDTIME", "MOUSEUNION", "SIGNAL_DOWN", "TOOL_DOWN",
                                                     "TEXTREMARKS_DOWN", "DRAWORDER_DOWN", "BUTTON_DOWN"};
// The chart's own events (message 1134 only).
constexpr std::array<std::string_view, 2> kChartEvents = {"TOOL_DOWN_TEXT", "Kline_rect"};

template <std::size_t N>
bool In(const std::array<std::string_view, N>& table, std::string_view word) {
  return std::find(table.begin(), table.end(), word) != table.end();
}

}  // namespace

bool PageWord_IsCommand(std::string_view word) { return In(kCommands, word); }

bool PageWord_IsKeyword(std::string_view word) { return In(kKeywords, word); }

bool PageWord_IsEvent(std::string_view word, int message) {
  return In(kEvents, word) || (message == WND_CHART_WORDS && In(kChartEvents, word));
}

std::optional<PageWordForm> PageWord_FormOf(const WindowMessage& m) {
  if (m.message != WND_QUOTE_LIST_WORDS && m.message != WND_CHART_WORDS) return std::nullopt;
  if (PageWord_IsCommand(m.word)) {
    const std::string* marker = m.Payload<std::string>();
    if (marker && *marker == kPageCommandMarker) return PageWordForm::Command;
    return std::nullopt;
  }
  if (PageWord_IsKeyword(m.word)) return PageWordForm::Keyword;
  if (PageWord_IsEvent(m.word, m.message)) return PageWordForm::Event;
  return std::nullopt;
}

WindowMessage PageWord_Command(int message, std::string word) {
  return WindowMessage(message, 0, std::move(word), std::string(kPageCommandMarker));
}

WindowMessage PageWord_Keyword(int message, std::string keyword, std::any data) {
  return WindowMessage(message, 0, std::move(keyword), std::move(data));
}

WindowMessage PageWord_Event(int message, std::string event, std::any data) {
  return WindowMessage(message, 0, std::move(event), std::move(data));
}

bool PageWord_PostAt(QObject* page, int message, gdi::POINT point, WindowMessage word) {
  WindowBus& bus = WindowBus::Instance();
  if (!bus.Post(page, PageWord_Keyword(message, "SWND_POINT", point))) return false;
  return bus.Post(page, std::move(word));
}

std::intptr_t PageWord_SendAt(QObject* page, int message, gdi::POINT point, const WindowMessage& word) {
  WindowBus& bus = WindowBus::Instance();
  bus.Send(page, PageWord_Keyword(message, "SWND_POINT", point));
  return bus.Send(page, word);
}

QObject* PageWord_Sender(const std::any& data) {
  if (auto* const* object = std::any_cast<QObject*>(&data)) return *object;
  if (auto* const* widget = std::any_cast<QWidget*>(&data)) return *widget;
  if (auto* const* chart = std::any_cast<CQRXStockGraphCtrl*>(&data)) return *chart;
  return nullptr;
}
