// CCodeInfo "合约基本信息": one contract explained in sentences
// (ContractInfo_Texts) with the futures calculator below a separator band;
// "选择合约" switches it to another contract, "计算" computes for the typed
// price and lots (FuturesCalculator). Modal; window thread.
#pragma once

#include <QDialog>

#include <functional>
#include <map>
#include <string>

#include "ticker/contract_info.h"

class QLabel;
class QLineEdit;
class QPushButton;

class CCodeInfo : public QDialog {
 public:
  struct Services {
    // The contract service's records and the latest price (live: GetCodeInfo,
    // GetFeeInfo, the latest quote summary's close, else the last tick's;
    // empty: blank records and no price).
    std::function<InstrumentDetailInfo(const std::string& code)> detail;
    std::function<FeeInfo(const std::string& code)> fee;
    std::function<double(const std::string& code)> latestPrice;
    // "选择合约" over the window: the picked code, "" when cancelled (live: the
    // quote-contract picker; empty: nothing is picked).
    std::function<std::string(QWidget* window)> pickContract;

    // Every service over the contract service, the trading core and the data
    // service, as the program's composition gives them. A window given none
    // of them reaches nothing outside itself.
    static Services Live();
  };

  CCodeInfo(const std::string& code, QWidget* parent = nullptr, Services services = {});

  // Fills every line for the current contract and runs the calculator.
  void Fill();
  // "计算".
  void OnCalculate();
  // "选择合约".
  void OnChooseContract();

  const std::string& Code() const { return m_strCode; }
  // The text of control `id` (8701 ... 8719, 8711 price, 8713 lots).
  std::string Text(int id) const;
  QLineEdit* PriceEdit() const { return m_price; }
  QLineEdit* LotsEdit() const { return m_lots; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Set(int id, const std::string& text);

  std::string m_strCode;
  Services m_services;
  std::map<int, QLabel*> m_labels;
  QLineEdit* m_price = nullptr;
  QLineEdit* m_lots = nullptr;
};
