// The condition-picking panels of the generator window: the parameter panel
// CDlgFuncParam (one row a parameter of the chosen indicator), the picking
// panel CDlgSetPolicyCondition (the strategy command buttons, the operand
// boxes, the quick selection, the condition formula sub-dialog) and its
// parts CSubDlgConditionFormula and CMySpinButtonCtrl. Controls sit at the
// pixel places of stratforge/logic/condition_picking.h. Window thread only.
#pragma once

#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "generator_panel.h"
#include "stratforge/generator/auto_creat_indicator.h"
#include "stratforge/logic/condition_flows.h"
#include "stratforge/logic/condition_picking.h"

class QCheckBox;
class QComboBox;
class QFont;
class QGroupBox;
class QLabel;
class QLineEdit;
class QToolButton;
class ScrollHelperPanel;

// An up-down control beside its buddy edit: steps the edit's whole number
// within its range (a typed value outside it is left as typed until stepped)
// and tells m_fnReleased of every mouse release on an arrow.
class CMySpinButtonCtrl : public QWidget {
 public:
  explicit CMySpinButtonCtrl(QWidget* parent);
  // Placed against the right side of `edit`, which it writes to.
  void SetBuddy(QLineEdit* edit);
  void SetRange(int lower, int upper);
  int Lower() const { return m_lower; }
  int Upper() const { return m_upper; }
  // One step up (+1) or down (-1), as an arrow click does.
  void Step(int delta);
  QToolButton* Arrow(int delta) const;

  std::function<void(CMySpinButtonCtrl*)> m_fnReleased;

 private:
  QLineEdit* m_buddy = nullptr;
  QToolButton* m_up;
  QToolButton* m_down;
  int m_lower = 0;
  int m_upper = 100;
};

// What the sub-dialog asks of the main window.
struct ConditionFormulaHost {
  // The changed parameter applied to the current formula: its explanation text.
  std::function<std::string(const AUTO_CREAT_INDICATOR::OptionParam&)> setOptionParam;
  std::function<std::string()> optionDetail;
};

// One edit row a parameter of the chosen option formula; the texts under
// "调整结果" (1051) and "条件解释" (1052) follow every change.
class CSubDlgConditionFormula : public QWidget {
 public:
  struct Row {
    QLabel* label;
    QLineEdit* edit;
    CMySpinButtonCtrl* spin;
    double lastGood;  // the value last applied
  };
  explicit CSubDlgConditionFormula(ConditionFormulaHost host);
  ~CSubDlgConditionFormula() override;
  // Made a child of the picking panel; false when it cannot be.
  bool CreateInPanel(QWidget* parent);
  void ClearParamRows();
  // The bottom of the new row.
  int AddParamRow(const std::string& name, int value);
  void SetResultText(const std::string& text);
  void SetExplainText(const std::string& text);
  const std::vector<Row>& Rows() const { return m_rows; }
  int LastBottom() const { return m_lastBottom; }
  // The row's texts applied through the host (skipped, last value kept, when
  // the edit does not begin with a number).
  void RecalcFromRow(std::size_t row);
  QWidget* Control(int id) const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  ConditionFormulaHost m_host;
  std::vector<Row> m_rows;
  int m_lastBottom = -1;
  int m_nextId = kFormulaFirstControlId;
  std::function<void(CMySpinButtonCtrl*)> m_fnSpinReleased;
  std::unique_ptr<QFont> m_font;
  QGroupBox* m_paramBox = nullptr;
  QLabel* m_result = nullptr;
  QLabel* m_explain = nullptr;
};

// The parameters of the indicator chosen in the tree.
class CDlgFuncParam : public CGeneratorPanel {
 public:
  struct ParamRow {
    QLabel* label;
    QLineEdit* edit;
    CMySpinButtonCtrl* spin;
  };
  CDlgFuncParam(QWidget* parent, Send send);
  ~CDlgFuncParam() override;
  // False (panel emptied) for an empty list.
  bool ShowParams(const std::string& name, const std::vector<IndicatorParamValue>& params);
  void GetParams(std::vector<IndicatorParamValue>& list) const;
  void ClearParamRows();
  // The caption removed; the next ShowParams makes it again.
  void DeleteCaption();
  QLabel* Caption() const { return m_pCaption; }
  const std::vector<ParamRow>& Rows() const { return m_rows; }
  ScrollHelperPanel* Scroll() const { return m_pScroll; }

  int m_displayWidth = 0;
  int m_displayHeight = 0;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  int AddParamRow(const std::string& name, int value);

  std::vector<ParamRow> m_rows;
  std::vector<IndicatorParamValue> m_params;
  int m_rowCount = 0;
  ScrollHelperPanel* m_pScroll;
  QLabel* m_pCaption = nullptr;
  std::unique_ptr<QFont> m_font;
  // The top and width of the first placement, kept for every later one.
  bool m_placed = false;
  int m_placeTop = 0;
  int m_placeRight = 0;
};

// The command buttons and the three ways of picking a condition.
class CDlgSetPolicyCondition : public CGeneratorPanel {
 public:
  CDlgSetPolicyCondition(QWidget* parent, Send send, ConditionFormulaHost host);
  ~CDlgSetPolicyCondition() override;

  void FillOperandLists(const std::vector<std::string>& left, const std::vector<std::string>& right,
                        const std::vector<std::string>& operators);
  void BuildQuickSelection(const std::vector<std::string>& group1, const std::vector<std::string>& group2);
  void GetCheckedOpenLongQuick(std::vector<std::string>& list) const;
  void GetCheckedOpenShortQuick(std::vector<std::string>& list) const;
  void ClearQuickButtons();
  void ClearOpenLongQuick();
  void ClearOpenShortQuick();
  // 1 shown, 0 when the sub-dialog cannot be made.
  int ShowConditionFormula(const std::vector<AUTO_CREAT_INDICATOR::OptionParam>& params);
  int CloseConditionFormula();
  void UseFormulaLayout();
  void UseOperandLayout();
  // Shows (1) or hides (0) the three boxes, the add buttons and 1021.
  void ShowConditionControls(bool show);
  // The three boxes and 1021 only (formula mode hides them).
  void ShowOperandBoxes(bool show);
  void EnableStrategyCommands(bool enable);
  // The picked condition as the boxes hold it now.
  GeneratorPickedCondition Picked() const;

  CSubDlgConditionFormula* FormulaDialog() const { return m_pFormulaDlg.get(); }
  ScrollHelperPanel* Scroll() const { return m_pScroll; }
  const std::vector<QCheckBox*>& QuickOpenLong() const { return m_quickOpenLong; }
  const std::vector<QCheckBox*>& QuickOpenShort() const { return m_quickOpenShort; }
  const std::vector<QWidget*>& QuickExtra() const { return m_quickExtra; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void CreateConditionControls();
  // Every click of a control: marks flipped, the operator rule, then the command to the window.
  void OnControl(int id);
  void ScrollToTop();
  QWidget* Contents() const;

  ConditionFormulaHost m_host;
  ScrollHelperPanel* m_pScroll;
  std::unique_ptr<QFont> m_font;
  QComboBox* m_cbLeft = nullptr;
  QComboBox* m_cbOperator = nullptr;
  QComboBox* m_cbRight = nullptr;
  std::vector<QCheckBox*> m_quickOpenLong, m_quickOpenShort;
  std::vector<QWidget*> m_quickExtra;
  std::unique_ptr<CSubDlgConditionFormula> m_pFormulaDlg;
  std::vector<GeneratorRect> m_operandRects, m_formulaRects;
};
