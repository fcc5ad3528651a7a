// CMpIntellSetDlg "智能全自动—设置": the order rules of strategies in a market
// playback and its initial capital, over PlaybackRunSetup. Opened by the
// playback panel's 设置; on OK the panel takes GetResult. Object names:
// "edit8401" contract, "edit8403" strategy, "edit8434" / "combo8438" cycle
// (all disabled), "radio8404" 固定手数, "radio8405" 策略自定义, "edit8406"
// lots, "edit8410" slippage, "edit8456" / "edit8458" the limits, "edit8408"
// capital, "button8432" 设 置, "button8433" 取 消.
//
// The replay program's build (SetupBuild::Replay, with the running
// playback's values) shows the playback's contract, strategy and cycle,
// hides the capital row and adds the rows "交易设置" (SetupWindowRows: the
// trade window, three filter periods, the daily close, the deviation).
// Window thread only.
#pragma once

#include <QDialog>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>

#include "setup/playback_run_setup.h"

class SetupWindowRows;

class CMpIntellSetDlg : public QDialog {
 public:
  explicit CMpIntellSetDlg(QWidget* parent = nullptr, PlaybackRunPort port = PlaybackRunPort::Live(),
                           SetupBuild build = SetupBuild::Terminal, PlaybackShown playback = {});
  // 设 置.
  void OnSet();
  const AutoTradeParam& GetResult() const { return m_result; }

 private:
  PlaybackRunSetup m_setup;
  AutoTradeParam m_result;
  QRadioButton* m_fixed = nullptr;
  QRadioButton* m_custom = nullptr;
  QSpinBox* m_lots = nullptr;
  QLineEdit* m_slippage = nullptr;
  QSpinBox* m_maxPosition = nullptr;
  QSpinBox* m_samePosition = nullptr;
  QLineEdit* m_capital = nullptr;
  SetupWindowRows* m_windows = nullptr;  // the replay's build only
};
