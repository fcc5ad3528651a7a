// The words the windows of a page send their page window (CQRXWnd): the
// quote lists with WND_QUOTE_LIST_WORDS (1125), the chart panes and chart
// controls with WND_CHART_WORDS (1134), the page store with
// WND_PAGE_STORE_WORDS (1155). The page window carries them out or hands
// them on to its owner (the main window) with WND_PAGE_TO_MAIN (1135).
//
// A word of 1125 or 1134 travels in one of three forms, each with its
// keyword in one fixed place of the WindowMessage:
//
//   page command      `word` the command, payload the std::string "SWND"
//                     ("Left", "Right", "Top", "Bottom", "AddList", "AddGraph",
//                     "Save", "New", "CloseSplitter", "DBCLK", "Template",
//                     "MutilContract", "MutilCycle", "CloseWorkSpace",
//                     "Black", "White", "MagagePage", "SavePage")
//   keyword with data `word` the keyword, payload a copy of the data:
//                     "SWND_POINT" gdi::POINT (page-window pixels),
//                     "MINUTE" ChartMinuteRequest, "ENTERGRAPH" std::string
//                     (the row's contract), "MODIFYGRAPH" DraggedContractRecord,
//                     "TRADER_MSG" / "ADDUSERMSG_MSG" std::string (the
//                     contract), "Modify_Code" the sending list (QObject*)
//   event             `word` the event, payload its data: "ADDTIME",
//                     "MOUSEUNION", "SIGNAL_DOWN", "TOOL_DOWN",
//                     "DRAWORDER_DOWN", "BUTTON_DOWN" the sending window
//                     (QObject* or CQRXStockGraphCtrl*), "TEXTREMARKS_DOWN"
//                     ToolTextRemark*, and for 1134 only "TOOL_DOWN_TEXT"
//                     (answered with the address of the page's
//                     ChartTextLabel) and "Kline_rect" (SelRectStat)
//
// A word is looked up only in the table of its own form; the only payload
// ever compared as text is the page command's "SWND", and only for a word of
// the command table. Data is never read as a word, so a contract code that
// happens to spell a keyword changes nothing.
//
// "SWND_POINT" goes before the word that acts on the pane under the point;
// PageWord_PostAt and PageWord_SendAt deliver both by the same road (queued
// or at once), so the point is always set when the word runs.
#pragma once

#include <any>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <QPointer>

#include "canvas/canvas.h"
#include "foundation/window_message.h"
#include "shell/main_window_words.h"

class QObject;

enum class PageWordForm { Command, Keyword, Event };

inline constexpr const char* kPageCommandMarker = "SWND";

// Whether `word` is in the table of that form (1134's own events only with
// `message` WND_CHART_WORDS). Any thread.
bool PageWord_IsCommand(std::string_view word);
bool PageWord_IsKeyword(std::string_view word);
bool PageWord_IsEvent(std::string_view word, int message);

// The form of a message of 1125 or 1134; nothing for another message, a word
// in no table, or a command word without its "SWND" marker. Any thread.
std::optional<PageWordForm> PageWord_FormOf(const WindowMessage& m);

// The three forms, built for `message` (1125 or 1134). Any thread.
WindowMessage PageWord_Command(int message, std::string word);
WindowMessage PageWord_Keyword(int message, std::string keyword, std::any data);
WindowMessage PageWord_Event(int message, std::string event, std::any data);

// "SWND_POINT" with `point`, then `word`, both posted to (or both sent to)
// the page window `page`. Post: false when the page window is gone. Send:
// the word's reply. Post from any thread; Send as WindowBus::Send.
bool PageWord_PostAt(QObject* page, int message, gdi::POINT point, WindowMessage word);
std::intptr_t PageWord_SendAt(QObject* page, int message, gdi::POINT point, const WindowMessage& word);

// The sending window an event or "Modify_Code" carries (QObject*, QWidget*
// or CQRXStockGraphCtrl*); null for other data. Any thread.
QObject* PageWord_Sender(const std::any& data);

// ---- the page window as the main window sees it ---------------------------------------------

class CQRXWnd;

// MainPageWindow over a page window (which may be destroyed first: every
// call then does nothing). Window thread.
class PageWindowMainSide : public MainPageWindow {
 public:
  explicit PageWindowMainSide(CQRXWnd& pages);
  std::vector<std::string> AllPages() const override;
  std::vector<std::string> ShownPages() const override;
  void SetShownPages(std::vector<std::string> names) override;
  void SwitchToPage(const std::string& name) override;
  // A template outside 0..19 makes no page.
  void NewPageFromTemplate(int type) override;
  void SetDrawTool(int code) override;
  // The delete-drawn-item switch all charts share.
  void SetDeleteDrawnItem() override;
  void DeleteFocusedDrawings() override;
  void EnterSignalMode(int signal) override;
  void ChangeFocusedGraphCycle(int value, int unit) override;
  void ChangeFocusedGraphContract(const std::string& code) override;
  void InvalidateGraphPanes() override;
  void ManagePages() override;
  // A chart pane of the page: the host recomputes its strategies and
  // indicators on history up to its first bar's time (300 bars, mode 2),
  // logs the start time, and the chart may paint again.
  void RecomputePlaybackChart(QObject* chart) override;

 private:
  QPointer<CQRXWnd> m_pages;
};
