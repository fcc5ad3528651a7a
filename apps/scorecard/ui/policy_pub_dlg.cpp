/*
 * Gathers the terms of an offer in a fixed-size form and sends them out in one pass through
 * OnPublishToSite. The constructor places the controls under their ids and connects them; the
 * pickers write into the same fields a user types in, so Fields reads both alike. Publishing goes
 * strictly in order: check, catalogue lookup, package, upload, confirmation. A step that fails
 * shows a box and leaves the dialog open with its entries, and the dialog is accepted after a
 * confirmed answer.
 */
#include "policy_pub_dlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "scorecard/logic/scorecard_window_logic.h"
#include "ui/prompt.h"

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }
// A field of blanks comes out empty, so the check, the lookup and the query all see the same
// trimmed UTF-8 text.
std::string S(const QString& text) { return text.trimmed().toStdString(); }

// Dialog units to pixels in integer arithmetic, rounded down: Dlu(56, 12, 180, 14) gives x 84, y
// 19, width 270, height 22.
QRect Dlu(int x, int y, int w, int h) { return {x * 3 / 2, y * 13 / 8, w * 3 / 2, h * 13 / 8}; }

QComboBox* Combo(const std::vector<std::string>& items, QWidget* parent) {
  auto* box = new QComboBox(parent);
  // Editable, so the listed items are suggestions: Fields reads currentText, which may be typed
  // text that is not in the list.
  box->setEditable(true);
  for (const std::string& item : items) box->addItem(Q(item));
  box->setCurrentIndex(-1);  // no selection at start
  box->setEditText(QString());
  return box;
}

}  // namespace

CDlgPolicyPubEditor::CDlgPolicyPubEditor(QWidget* parent, Services services)
    : QDialog(parent), m_services(std::move(services)) {
  setObjectName("CDlgPolicyPubEditor");
  setWindowTitle(QString::fromUtf8("编辑策略商品信息"));
  setFixedSize(Dlu(0, 0, 561, 319).size());
  m_controls.Label(0, "策略名称", Dlu(12, 14, 40, 10));
  m_name = new QLineEdit(this);
  m_controls.Put(1013, m_name, Dlu(56, 12, 180, 14));
  auto* pickStrategy = m_controls.Button(1021, "...", Dlu(240, 12, 20, 14));
  m_controls.Label(0, "适合品种", Dlu(280, 14, 40, 10));
  m_contracts = new QLineEdit(this);
  m_controls.Put(1006, m_contracts, Dlu(324, 12, 200, 14));
  auto* pickContracts = m_controls.Button(1022, "...", Dlu(528, 12, 20, 14));
  m_controls.Label(0, "持仓类型", Dlu(12, 36, 40, 10));
  m_holding = Combo(Publish_HoldingTypes(), this);
  m_controls.Put(1005, m_holding, Dlu(56, 34, 80, 14));
  m_controls.Label(0, "风格类型", Dlu(150, 36, 40, 10));
  m_style = Combo(Publish_StyleTypes(), this);
  m_controls.Put(1007, m_style, Dlu(194, 34, 80, 14));
  m_controls.Label(0, "租售", Dlu(290, 36, 24, 10));
  m_rent = Combo(Publish_RentOrSale(), this);
  m_controls.Put(1008, m_rent, Dlu(318, 34, 80, 14));
  m_controls.Label(0, "优惠价", Dlu(12, 58, 40, 10));
  m_discount = new QLineEdit(this);
  m_controls.Put(1015, m_discount, Dlu(56, 56, 80, 14));
  m_controls.Label(0, "元", Dlu(140, 58, 10, 10));
  m_controls.Label(0, "市场价", Dlu(160, 58, 30, 10));
  m_market = new QLineEdit(this);
  m_controls.Put(1017, m_market, Dlu(194, 56, 80, 14));
  m_controls.Label(0, "元", Dlu(278, 58, 10, 10));
  m_controls.Label(0, "策略详细描述", Dlu(12, 80, 52, 10));
  m_description = new QLineEdit(this);
  m_controls.Put(1014, m_description, Dlu(66, 78, 482, 14));
  m_agreement = new QPlainTextEdit(this);
  m_agreement->setReadOnly(true);
  m_agreement->setPlainText(Q(Publish_AgreementText(m_services.product, m_services.company, m_services.phone)));
  m_controls.Put(1016, m_agreement, Dlu(12, 100, 536, 170));
  m_agree = new QCheckBox(QString::fromUtf8("同意策略协议"), this);
  m_controls.Put(1011, m_agree, Dlu(12, 286, 80, 14));
  auto* publish = new QPushButton(QString::fromUtf8("发布到官网"), this);
  publish->setDefault(true);
  // Disabled by hand to match the unticked box: toggled fires on a change, so OnAgreeClicked does
  // not run at the start.
  publish->setEnabled(false);
  m_controls.Put(1018, publish, Dlu(420, 286, 60, 16));
  auto* cancel = m_controls.Button(2, "取消", Dlu(488, 286, 60, 16));
  connect(pickStrategy, &QPushButton::clicked, this, [this] { OnPickStrategy(); });
  connect(pickContracts, &QPushButton::clicked, this, [this] { OnPickContracts(); });
  connect(m_agree, &QCheckBox::toggled, this, [this] { OnAgreeClicked(); });
  connect(publish, &QPushButton::clicked, this, [this] { OnPublishToSite(); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CDlgPolicyPubEditor::Box(const std::string& text) {
  Prompt_MessageBox(this, text, kScorecardTipCaption, MB_OK | MB_ICONINFORMATION);
}

// QDialog answers Enter by clicking the default button, which here is the publish button, so the
// key must not reach the base class. Escape still does and rejects the dialog.
void CDlgPolicyPubEditor::keyPressEvent(QKeyEvent* event) {
  // Enter in a field does not publish.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    event->ignore();
    return;
  }
  QDialog::keyPressEvent(event);
}

void CDlgPolicyPubEditor::OnPickStrategy() {
  if (!m_services.pickStrategy) return;
  // A cancelled picker returns none, and the text already in the field stays.
  if (const auto name = m_services.pickStrategy(this)) m_name->setText(Q(*name));
}

void CDlgPolicyPubEditor::OnPickContracts() {
  if (!m_services.pickContracts) return;
  if (const auto contracts = m_services.pickContracts(this)) m_contracts->setText(Q(*contracts));
}

void CDlgPolicyPubEditor::OnAgreeClicked() { Control(1018)->setEnabled(m_agree->isChecked()); }

PublishFields CDlgPolicyPubEditor::Fields() const {
  // The values are given by position and are all strings, so a swapped pair would still compile.
  return {S(m_name->text()),          S(m_contracts->text()), S(m_holding->currentText()), S(m_style->currentText()),
          S(m_rent->currentText()),   S(m_discount->text()),  S(m_market->text()),         S(m_description->text())};
}

void CDlgPolicyPubEditor::OnPublishToSite() {
  const PublishFields fields = Fields();
  // The tick is passed in again because this method is public and can be called without the
  // button.
  if (const std::string refused = Publish_Check(m_agree->isChecked(), fields, m_services.nameProblem);
      !refused.empty()) {
    Box(refused);
    return;
  }
  // The catalogue is read again: the built flag of every publication is current.
  const std::optional<PublishStrategy> strategy =
      m_services.findStrategy ? m_services.findStrategy(fields.name) : std::nullopt;
  // Not listed, listed but not built, and built without a module name all end in the same message.
  if (!strategy || !strategy->built || strategy->moduleName.empty()) {
    Box(kPublishNotBuilt);
    return;
  }
  PublishPackage package{m_services.installDir, strategy->modulePath, strategy->moduleName, fields.name,
                         strategy->description};
  std::string path;
  if (const std::string problem = Publish_MakePackage(package, path); !problem.empty()) {
    if (m_services.log) m_services.log("发布: " + problem);
    Box(std::string(kPublishFailed) + "\n" + problem);
    return;
  }
  // Kept before the upload, so LastPackage names the packed file even when the sending fails.
  m_lastPackage = path;
  const std::string query = Publish_UploadQuery(m_services.userId, fields, m_services.words);
  // The masked form goes to the log, the unmasked query to the upload.
  if (m_services.log) m_services.log("发布: " + Publish_MaskedQuery(query));
  // A service that is not set counts as a failed upload, and the confirmation is asked for only
  // after a successful one.
  const bool sent = m_services.upload && m_services.upload(query, path);
  const std::string answer =
      sent && m_services.ask ? m_services.ask(Publish_ConfirmQuery(m_services.userId, m_services.words)) : "";
  // The user sees one message for both failures; the log tells a failed upload from a missing
  // confirmation.
  if (!sent || !Publish_Confirmed(answer)) {
    if (m_services.log) m_services.log(std::string("发布: ") + (sent ? "未确认" : "上传失败"));
    Box(kPublishFailed);
    return;
  }
  Box(kPublishDone);
  accept();
}
