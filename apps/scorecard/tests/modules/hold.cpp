// A test formula that buys one lot at the first bar's close and then holds
// the run inside its next bar for as long as the file named by the
// environment's BACKTEST_HOLD_FILE exists, having first made
// "<that file>.reached": a test can stop the run in a known place and let it
// go on when it chooses. With BACKTEST_HOLD_BEFORE_TRADE set it holds inside
// the first bar instead and buys at the second.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "common.h"
#include "formula/module.h"
#include "standardFun.h"
#include "userformula.h"

class hold : public FormulaTemplate {
 public:
  void OutputVar() {}
  void IntoValueInit() {}
  void SetFormlaVarString() {}
  void SetFormlaVar(Numeric varValue) override { PUSH_VAR_VALUE(varValue); }
  void InitVar() override {}
  void FirstInitVar() {}
  void USE_MAP {}
  void ClearFormulaData() override {}
  hold() {
    FORMULA_INIT
    m_strCompileEngineVer = "V1.1";
  }
  void SetFormulaName() override {
    m_fomulaName = "hold";
    m_fomulaChName = "停留";
  }
  Numeric Calculate() override;

 private:
  bool m_held = false;
};

namespace {

// Waits while BACKTEST_HOLD_FILE exists, having made "<it>.reached".
void HoldWhileTheFileIsThere() {
  const char* file = std::getenv("BACKTEST_HOLD_FILE");
  if (file == nullptr || *file == '\0') return;
  std::ofstream(std::string(file) + ".reached") << "1";
  std::error_code ec;
  while (std::filesystem::exists(file, ec)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

}  // namespace

Numeric hold::Calculate() {
  CALCULATE_INIT
  if (DataSize() <= 0) return 0.0;
  const bool beforeTrade = std::getenv("BACKTEST_HOLD_BEFORE_TRADE") != nullptr;
  if (beforeTrade && !m_held) {
    m_held = true;
    HoldWhileTheFileIsThere();
    return 1;  // the buy waits for the next bar, which a stop never reaches
  }
  if (MarketPosition() == 0) {
    Buy(Data(0).m_Exchange_Code, static_cast<int>(m_PolicyId), 1, Data(0).Close(0));
  } else if (!m_held) {
    m_held = true;
    HoldWhileTheFileIsThere();
  }
  return 1;
}

FORMULA_MODULE_EXPORTS(hold)
