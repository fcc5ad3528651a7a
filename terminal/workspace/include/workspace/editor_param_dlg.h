// The strategy parameter editor: a child window listing a strategy's
// parameters as rows of a read-only name and an editable value with spin
// arrows, its content scrolling when larger than the window. The
// strategy-parameter window embeds it, hands it the list (SetParamData) and
// is told after every accepted change (the change report); the strategy
// editor and the evaluation program embed its stricter variant, which
// reports nothing.
//
// The value checks are plain functions (EditorParam_Check); the window only
// shows and forwards. Window thread.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QFont>
#include <QWidget>

class ScrollHelperPanel;
class QLineEdit;
class CReEdit;

// One parameter: its name and its value text.
struct EditorParam {
  std::string name;
  std::string value;
};

enum class EditorParamVariant {
  Host,    // the strategy-parameter window: 0 to 1000000, reported
  Editor,  // the strategy editor and the evaluation program: whole numbers 0 to 10000000, not reported
};

// What a typed value text comes to.
struct EditorParamVerdict {
  bool accepted = false;
  std::string stored;   // the value text kept when accepted
  std::string message;  // the refusal's message ("" none)
  bool clearEdit = false;  // the edit is emptied
};
// Host: a number within 0 to 1000000 (1e-8 either side) is kept as typed;
// another number or a text that is not a number gives
// "请输入0到1000000间的数值！"; an empty text is neither kept nor refused
// (the user is still typing). Editor: a text with an ASCII mark (neither a
// letter nor a digit) or a full-width mark gives "参数不能包含符号" and
// empties the edit; else its whole number, kept as its decimal text, must
// lie within 0 to 10000000, else "请输入0到10000000间的整数值！".
EditorParamVerdict EditorParam_Check(const std::string& text, EditorParamVariant variant);

// The content's height for `count` parameters (24 pixels a row, 32 more).
constexpr int EditorParam_ContentHeight(int count) { return 24 * count + 32; }
// The spin arrows' range (the typed range is wider).
inline constexpr int kEditorParamSpinMax = 10000;

class CEditorParamDlg : public QWidget {
 public:
  // `report` is the host's parameters-changed operation (Host variant only).
  explicit CEditorParamDlg(QWidget* parent = nullptr, EditorParamVariant variant = EditorParamVariant::Host,
                           std::function<void()> report = {});
  ~CEditorParamDlg() override;

  // Builds one row per parameter (label 12001 + i, spin 12101 + i, value
  // 12201 + i as object names), the value edits showing the whole part of
  // each value; the value texts start as the given values. A non-zero
  // `readOnly` disables the value edits and stops the reports.
  void SetParamData(const std::vector<EditorParam>& params, const std::string& strategy, int readOnly);
  // The current value text of each parameter, in list order (what the host reads back).
  const std::vector<std::string>& ValueTexts() const { return m_values; }
  const std::string& StrategyName() const { return m_strStrategy; }

  // Controls tests read and drive.
  QLineEdit* ValueEdit(int i) const { return m_valueEdits.at(static_cast<std::size_t>(i)); }
  QWidget* Spin(int i) const { return m_spins.at(static_cast<std::size_t>(i)); }
  ScrollHelperPanel* Panel() const { return m_panel; }
  // Steps value i by `step` within the spin range (the arrows' action).
  void StepValue(int i, int step);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void DestroyRows();
  void OnValueChanged(int i);

  EditorParamVariant m_variant;
  std::function<void()> m_report;
  ScrollHelperPanel* m_panel = nullptr;
  QFont m_font;
  std::vector<QLineEdit*> m_labelEdits;
  std::vector<QLineEdit*> m_valueEdits;
  std::vector<QWidget*> m_spins;
  std::vector<EditorParam> m_params;
  std::vector<std::string> m_values;
  std::string m_strStrategy;
  int m_nReadOnly = 0;
  bool m_bReady = false;
};
