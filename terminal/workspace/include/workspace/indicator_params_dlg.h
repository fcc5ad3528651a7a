// The indicator parameter and line-style dialog "指标参数修改": for one
// indicator of a chart's main list, its parameter values (a grid of spin
// cells) and the type, width and colour of up to ten of its curve lines.
// Every apply writes through to the instance (the strategy host recomputes
// it, the chart repaints) and to its style file (index_property.h).
//
// The rules sit in plain functions (IndicatorParams_*) that tests drive
// without the dialog; the dialog only shows and forwards. Window thread.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include <QDialog>

#include "formula/public.h"

class CStockGraph;
class CQRXCustomGraph;
class CNoteListEx;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

// Rows the dialog has for style lines.
inline constexpr int kIndicatorStyleRows = 10;

// The indices in `arryTarget` of the indicator's style lines (drawn as
// curves, `targetStyle` 1, with `lstyle` 0 or 1), first ten, in order.
std::vector<int> IndicatorParams_StyleLines(const IndicatorInfo& indicator);

// What the dialog holds for one apply.
struct IndicatorParamsEdit {
  // One per parameter: the value typed or stepped in its cell, or nothing
  // when the cell still shows the text it was filled with (the stored value
  // then stays, also a fractional one shown as a whole number).
  std::vector<std::optional<double>> values;
  struct Line {
    int lstyle = 0;        // 0 solid, 1 dotted
    unsigned lwidth = 1;   // 1 ... 7
    long lcolor = 0;
  };
  std::vector<Line> lines;  // one per style line, in IndicatorParams_StyleLines order
};

// The value text a parameter cell shows ("%.0f").
std::string IndicatorParams_ValueText(double value);
// The value a cell text stands for; nothing for a text that is not a number.
std::optional<double> IndicatorParams_ParseValue(const std::string& text);
// Takes the edit into the indicator; whether anything changed (a value
// differing by more than 1e-8, a line's type, width or colour).
bool IndicatorParams_Apply(IndicatorInfo& indicator, const IndicatorParamsEdit& edit);

class CIndicatorParamaterModifyDlg : public QDialog {
 public:
  explicit CIndicatorParamaterModifyDlg(QWidget* parent = nullptr);
  ~CIndicatorParamaterModifyDlg() override;

  // The list item whose text equals `chName` is selected when the dialog
  // shows (default "K线"; none when no item has that text).
  void SetSelectIndicator(const std::string& chName) { m_strSelect = chName; }
  // Fills the list and selects; called by showEvent, tests call it at once.
  void OnInitDialog();
  // Shows the selected indicator's parameters and style lines.
  void OnSelectIndicator();
  // Reads the dialog into the selected indicator; when anything changed the
  // host recomputes it over the pane's loaded bars, the pane repaints and
  // the style file is written (a failed write is told in a message box).
  // Nothing without a selected indicator. Whether anything changed.
  bool ApplyChanges();
  // The grid's notification (6024: a spin step applies at once).
  void OnGridNotify(int row, int column, int code);

  // Controls tests read and drive.
  QListWidget* IndicatorList() const { return m_list; }
  CNoteListEx* ParamGrid() const { return m_grid; }
  struct Row {
    QLineEdit* name = nullptr;
    QComboBox* type = nullptr;
    QComboBox* width = nullptr;
    QPushButton* colour = nullptr;
    long lcolor = 0xFFFFFF;
  };
  Row& StyleRow(int i) { return m_rows.at(static_cast<std::size_t>(i)); }
  // The selected indicator, null when none.
  IndicatorInfo* SelectedIndicator() const;

  CStockGraph* m_pGraph = nullptr;
  CQRXCustomGraph* m_pPane = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void SetRowColour(Row& row, long colour);

  std::string m_strSelect = "K线";
  bool m_bInitDone = false;
  QListWidget* m_list = nullptr;
  CNoteListEx* m_grid = nullptr;
  QWidget* m_gridHost = nullptr;  // the grid's parent, which hears its notifications
  std::array<Row, kIndicatorStyleRows> m_rows;
  std::vector<std::string> m_shownValues;  // the texts the cells were filled with
};
