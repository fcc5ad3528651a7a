// The price-type picker: see select_price_dlg.h.
#include "dialogkit/select_price_dlg.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include "canvas/canvas.h"
#include "foundation/window_message.h"
#include "ui/window_bus.h"

CSelectPriceDlg::CSelectPriceDlg(QWidget* owner) : QDialog(owner, Qt::Popup | Qt::FramelessWindowHint) {
  setObjectName("SelectPriceDlg");
  QFont font(QString::fromStdString(gdi::MapFontFace("微软雅黑")));
  font.setPointSize(9);
  setFont(font);
  setStyleSheet("QDialog { border: 1px solid #a0a0a0; background: white; }");
  resize(90, 56);
  m_opposite = new QPushButton("对手价", this);
  m_opposite->setObjectName("SelectPriceOpposite");
  m_opposite->setGeometry(4, 4, 82, 22);
  m_limit = new QPushButton("涨跌停价", this);
  m_limit->setObjectName("SelectPriceLimit");
  m_limit->setGeometry(4, 30, 82, 22);
  connect(m_opposite, &QPushButton::clicked, this, [this] { Choose("对手价"); });
  connect(m_limit, &QPushButton::clicked, this, [this] { Choose("涨跌停价"); });
}

void CSelectPriceDlg::Choose(const char* word) {
  m_word = word;
  if (QWidget* owner = parentWidget()) WindowBus::Instance().Post(owner, WindowMessage(WND_NOTIFY, 34, {}, m_word));
}

void SelectPrice_AttachField(QWidget* owner, QLineEdit* field, CSelectPriceDlg* picker) {
  QPointer<CSelectPriceDlg> guard(picker);
  QObject::connect(field, &QLineEdit::textChanged, picker, [guard] {
    if (guard) guard->hide();
  });
  WindowBus::Instance().Attach(owner, [field](const WindowMessage& m) -> std::intptr_t {
    const auto* word = m.Payload<std::string>();
    if (m.message != WND_NOTIFY || m.code != 34 || !word) return 0;
    field->setText(QString::fromStdString(*word));
    return 1;
  });
}
