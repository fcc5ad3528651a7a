// Records of the business web server's fee schedules and account summary,
// which `CFuturesInstrumentInfo` fetches and prices trades with.
#pragma once

#include <cstdint>
#include <string>

// One product's fee schedule. `fee_k` decides its kind: 1 or more is money per
// lot, less than 1 a rate on the turnover; `fee_pa` is the close-today fee,
// `fee_pb` the close-yesterday fee, of the same kind. `tax` is a rate on the
// turnover added to every opening commission. The qrx figures are kept and
// handed out, not used in the calculations.
struct FeeInfo {
  std::string prefix;
  std::string name;
  double tax = 0;
  std::string unit;
  double fee_k = 0;
  double fee_pa = 0;
  double fee_pb = 0;
  double qrx_k = 0;
  double qrx_pa = 0;
  double qrx_pb = 0;
  bool operator==(const FeeInfo&) const = default;
};

// "config/fee/<product>.json": the business web server's last schedule of a
// product, kept in the installation and read when the server gives no answer;
// empty for a product text that cannot name a file.
std::string Data_FeeScheduleCopy(const std::string& prefix);

// The logged-in user's account summary (the reply key of each field beside it).
struct AccountSummary {
  double dBuyingPower = 0;        // 购买力
  double dNetAssetValue = 0;      // 资产净值
  double dTotalAssetValue = 0;    // 资产总值
  double dMarginCall = 0;         // 追收金额
  double dCommodityProfit = 0;    // 商品盈亏
  double dBaseMargin = 0;         // 基本保证金
  double dMaintenanceMargin = 0;  // 维持保证金
  double dMarginLevel = 0;        // 保证金水平
  double dCashBalance = 0;        // 现金结余
  double dTotalCharges = 0;       // 费用总额
  double dCreditLimit = 0;        // 信贷限额
  double dCommission = 0;         // 手续费
  std::string strMaxMargin;       // 最高保证金
  std::string strPeriod;          // 时段
  std::string strMarginClass;     // 保证金级别
  std::string strBroker;          // 经纪
  std::string strCompany;         // 所属公司
  std::string strQrxId;           // QRX编号
  std::string strTitle;           // 标题
  std::string strShowVersion;     // 显示版本
  std::string strShowName;        // 显示名称
  std::string strIsShown;         // 是否显示
  std::string strMarketType;      // 市场类型
  std::uint32_t nControlLevel = 0;  // 控制级数
  bool bSubAccount = false;         // 子帐户
  bool operator==(const AccountSummary&) const = default;
};
