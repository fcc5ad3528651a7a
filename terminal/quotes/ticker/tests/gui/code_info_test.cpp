// ContractInfo (gui): the contract information window over recorded
// contract records: its lines, the calculator's refusal and a contract change.
#include <gtest/gtest.h>

#include <QLineEdit>

#include <memory>
#include <string>

#include "testing/gui_test.h"
#include "ticker/code_info_dlg.h"
#include "ui/prompt.h"

namespace {

CCodeInfo::Services Records(std::string& picked) {
  CCodeInfo::Services s;
  s.detail = [](const std::string& code) {
    InstrumentDetailInfo info;
    info.strInstrumentNameCh = code == "rb2505" ? "螺纹钢2505" : "沪铜2502";
    info.strExchangeName = "上海商品";
    info.strTimeremarks = "0900-1130|1330-1500";
    info.dMargin = code == "rb2505" ? 0.12 : 0.1;
    info.strMinChange = code == "rb2505" ? "1" : "10";
    info.dOnePriceMoney = code == "rb2505" ? 10 : 5;
    info.strUpDownLimit = "7%";
    return info;
  };
  s.fee = [](const std::string& code) {
    FeeInfo fee;
    fee.fee_k = code == "rb2505" ? 3 : 0.0001;
    return fee;
  };
  s.latestPrice = [](const std::string& code) { return code == "rb2505" ? 3512.0 : 70010.0; };
  s.pickContract = [&picked](QWidget*) { return picked; };
  return s;
}

TEST(ContractInfo, TheWindowFillsComputesRefusesAndSwitches) {
  auto answerer = std::make_shared<RecordingAnswerer>();
  ScopedPromptAnswerer scope(answerer);
  std::string picked = "cu2502";
  CCodeInfo window("rb2505", nullptr, Records(picked));
  window.show();
  EXPECT_EQ(window.windowTitle(), "rb2505 基本信息");
  EXPECT_EQ(window.Text(8704), "保证金率：12%");
  EXPECT_EQ(window.Text(8706), "开仓手续费：1手3.00元");
  EXPECT_EQ(window.Text(8711), "3512.00");
  EXPECT_EQ(window.Text(8713), "1");
  EXPECT_EQ(window.Text(8716), "开仓手续费=开仓每手手续费*手数：3.00*1=3.00");
  // 2 lots: the fee line ends 3.00*2=6.00.
  window.LotsEdit()->setText("2");
  window.OnCalculate();
  EXPECT_EQ(window.Text(8716), "开仓手续费=开仓每手手续费*手数：3.00*2=6.00");
  suitetest::SaveScreenshotIn("contract_windows", "contract_info", window);
  // 0 lots or no price: the message, the lines as they were.
  for (const auto& [price, lots] : {std::pair{"3512", "0"}, std::pair{"", "2"}}) {
    window.PriceEdit()->setText(price);
    window.LotsEdit()->setText(lots);
    window.OnCalculate();
    EXPECT_EQ(window.Text(8716), "开仓手续费=开仓每手手续费*手数：3.00*2=6.00");
  }
  ASSERT_EQ(answerer->messageBoxes.size(), 2u);
  EXPECT_EQ(answerer->messageBoxes[0].text, "当前合约价格或买入手数输入有误！");
  EXPECT_EQ(answerer->messageBoxes[0].caption, "温馨提示");
  // Another contract: every line again, price and lots reset.
  window.OnChooseContract();
  EXPECT_EQ(window.windowTitle(), "cu2502 基本信息");
  EXPECT_EQ(window.Text(8701), "中文名称：沪铜2502");
  EXPECT_EQ(window.Text(8704), "保证金率：10%");
  EXPECT_EQ(window.Text(8705), "手续费：可变手续费");
  EXPECT_EQ(window.Text(8706), "开仓手续费：0.0100%");
  EXPECT_EQ(window.Text(8711), "70010.00");
  EXPECT_EQ(window.Text(8713), "1");
  EXPECT_EQ(window.Text(8714), "总金额=当前价格*手数*每点价格：70010.00*1*5.00=350050.00");
  // A cancelled pick keeps the contract.
  picked.clear();
  window.OnChooseContract();
  EXPECT_EQ(window.Code(), "cu2502");
}

}  // namespace
