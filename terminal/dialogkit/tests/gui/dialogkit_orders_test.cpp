// The order dialogs and the arbitrage picker of the real dialogkit.so
// (DialogkitOrdersGui), driven in dialoghost as a new user works them, over
// rb2505 with a quote that moves between 3500 and 3501: a condition order
// ">=" 3510 for 2 lots, a stop-loss and a take-profit on a long position
// at 3500, and a butterfly of three rebar months.
#include <gtest/gtest.h>

#include <json/json.h>

#include "host_fixture.h"

namespace {

using dialogkittest::kShots;

class DialogkitOrdersGui : public dialogkittest::DialogHost {};

TEST_F(DialogkitOrdersGui, AConditionOrderAbove3510ForTwoLotsIsSubmitted) {
  const plat::ProgramRun run = Run({"CreateConditionOrderDlg"}, "type CondPrice 3510\n"
                                                                "type CondVolume 2\n"
                                                                "screenshot " + kShots + "/condition_order.png\n"
                                                                "press CondOk\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Line(run.out, "result"), "1") << run.err;
  // code, direction, volume, price type, kind, main, second, order price, local, day only, modify, summary
  EXPECT_EQ(Lines(run.out, "request"),
            (std::vector<std::string>{"rb2505,3,2,1,2,3510,0,0,1,0,0,条件价格 >=3510 对手价 开多 2手"}));
  EXPECT_NE(run.err.find("dialogkit: 条件单成功"), std::string::npos) << run.err;
}

TEST_F(DialogkitOrdersGui, AStopLossAndATakeProfitAreAddedAndTheDialogStaysOpen) {
  const plat::ProgramRun run = Run({"CreateProfitLossOrderDlg"}, "type PlPrice 3490\n"
                                                                 "type PlVolume 2\n"
                                                                 "press PlAdd\n"
                                                                 "tab PlTabs 止盈单\n"
                                                                 "type PlPrice 3520\n"
                                                                 "type PlVolume 1\n"
                                                                 "screenshot " + kShots + "/profit_loss.png\n"
                                                                 "press PlAdd\n"
                                                                 "close CProfitLossOrderDlg\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Line(run.out, "result"), "2") << "closed by the user after two submissions";
  EXPECT_EQ(Lines(run.out, "request"),
            (std::vector<std::string>{"rb2505,4,2,1,4,3490,0,0,1,1,0,止损 触发价： 3490 对手价 平多 2手",
                                      "rb2505,4,1,1,5,3520,0,0,1,1,0,止盈 触发价： 3520 对手价 平多 1手"}));
  EXPECT_NE(run.err.find("dialogkit: 止损单成功"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("dialogkit: 止盈单成功"), std::string::npos) << run.err;
}

TEST_F(DialogkitOrdersGui, AButterflyIsComposedConfirmedAndSaved) {
  const std::string file = install / "system/user/fixture/SpreadCode.json";
  const plat::ProgramRun run = Run({"ShowArbitrageDlg"}, "tab ArbTabs 国内跨期\n"
                                                         "item ArbLeftTree 螺纹钢\n"
                                                         "press ArbButterfly\n"
                                                         "screenshot " + kShots + "/arbitrage.png\n"
                                                         "double-click ArbRows 0\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Line(run.out, "result"), "1") << run.err;
  EXPECT_EQ(Lines(run.out, "spread"), (std::vector<std::string>{"rb2505", "rb2510", "rb2601", "自设套利合约"}));
  Json::Value root;
  ASSERT_TRUE(Json::Reader().parse(plat::ReadWholeFile(file).value_or(""), root));
  EXPECT_EQ(root["enCode"].asString(), "rb2505&rb2510&rb2601");
  EXPECT_EQ(root["znCode"].asString(), "螺纹钢2505&螺纹钢2510&螺纹钢2601");
  EXPECT_EQ(root["attCode"].asString(), "自设套利合约");
}

}  // namespace
