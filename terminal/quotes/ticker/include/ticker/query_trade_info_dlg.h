// CDlgQueryTradeInfo "交易品种信息查询": the trading-variety page of a
// contract from the business web server in the Qt layer's text browser,
// filling a fixed 1050 x 760 modal window (pages that need scripts show only
// their text). The address is built when the window opens, with the business
// server configured then. Window thread.
#pragma once

#include <QDialog>

#include <string>

#include "ui/browser.h"

class CDlgQueryTradeInfo : public QDialog {
 public:
  explicit CDlgQueryTradeInfo(QWidget* parent = nullptr);

  void SetCode(const std::string& code) { m_strCode = code; }
  const std::string& Code() const { return m_strCode; }
  // The page asked for ("" until the window opened).
  const std::string& Address() const { return m_strAddress; }
  QTextBrowser* View() const { return m_view.View(); }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void OnInitDialog();

  std::string m_strCode;
  std::string m_strAddress;
  bool m_bInitDone = false;
  WebViewWindow m_view;
};
