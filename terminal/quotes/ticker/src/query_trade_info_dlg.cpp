#include "ticker/query_trade_info_dlg.h"

#include <QGuiApplication>
#include <QScreen>

#include "ticker/quote_text.h"

CDlgQueryTradeInfo::CDlgQueryTradeInfo(QWidget* parent) : QDialog(parent) {
  setObjectName("CDlgQueryTradeInfo");
  setWindowTitle("交易品种信息查询");
  setFixedSize(1050, 760);
}

void CDlgQueryTradeInfo::showEvent(QShowEvent* event) {
  if (!m_bInitDone) OnInitDialog();
  QDialog::showEvent(event);
}

void CDlgQueryTradeInfo::OnInitDialog() {
  m_bInitDone = true;
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect frame = geometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
  }
  m_strAddress = VarietyInfo_CurrentAddress(m_strCode);
  Web_InitBrowserLibrary();
  if (QTextBrowser* view = m_view.Create(this, 0, 0, width(), height(), m_strAddress, nullptr))
    view->setObjectName("varietyPage");
}
