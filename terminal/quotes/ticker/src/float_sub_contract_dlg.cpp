// CDlgFloatSubContract over WatchedContractsModel: a table view of its cells.
#include "ticker/float_sub_contract_dlg.h"

#include <QAbstractTableModel>
#include <QCloseEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QTableView>
#include <QWindow>

#include "canvas/qt_canvas.h"
#include "controls/public_dlg.h"
#include "controls/public_rules.h"
#include "controls/small_controls.h"
#include "picker/picker_data.h"
#include "picker/select_hy_dlg.h"
#include "trading/order_entry.h"
#include "ui/prompt.h"

namespace {

QColor Colour(gdi::COLORREF c) { return QColor(gdi::GetRValue(c), gdi::GetGValue(c), gdi::GetBValue(c)); }

constexpr int kRowHeight = 22;
constexpr int kCaption = 30;

}  // namespace

// The model's cells as the table shows them (row 0 is the header row of the grid).
class WatchedTableModel : public QAbstractTableModel {
 public:
  explicit WatchedTableModel(std::shared_ptr<WatchedContractsModel> model) : m_model(std::move(model)) {}
  int rowCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : static_cast<int>(m_model->Rows().size()) + 1;
  }
  int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 3; }
  QVariant data(const QModelIndex& index, int role) const override {
    const WatchedCell cell = m_model->Cell(index.row(), index.column());
    switch (role) {
      case Qt::DisplayRole: return QString::fromStdString(cell.text);
      case Qt::ForegroundRole: return Colour(cell.text_colour);
      case Qt::BackgroundRole: return Colour(cell.background);
      case Qt::TextAlignmentRole: return int(Qt::AlignLeft | Qt::AlignVCenter);
      default: return {};
    }
  }
  void Reset() {
    beginResetModel();
    endResetModel();
  }

 private:
  std::shared_ptr<WatchedContractsModel> m_model;
};

CDlgFloatSubContract::Services CDlgFloatSubContract::Services::Live() {
  Services s;
  s.rebuildPickerData = [](ContractPickerData& data) { data.Rebuild(); };
  s.model = WatchedContractsModel::Services::Live();
  // The trading core's latest quote summary and environment.
  s.model.lastQuote = [](const std::string& code) -> std::optional<std::pair<double, double>> {
    TradeVar tv;
    tv.strCode = code;
    const TickValue tick = Trade_GetLastQuote(tv);
    if (tick.close == 0 && tick.open == 0) return std::nullopt;
    return std::pair{tick.close, tick.open};
  };
  s.model.tradeEnv = [] { return Trade_GetTradeEnv(); };
  return s;
}

CDlgFloatSubContract::CDlgFloatSubContract(QWidget* parent, Services services)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint), m_services(std::move(services)) {
  setObjectName("CDlgFloatSubContract");
  setWindowTitle("关注合约");
  setWindowOpacity(200.0 / 255.0);
  setFixedWidth(kWidth);
  Services& s = m_services;
  m_pickerData = std::make_unique<ContractPickerData>();
  if (s.rebuildPickerData) s.rebuildPickerData(*m_pickerData);
  if (!s.execPicker) s.execPicker = [](CSelectHYDlg& picker) { return picker.exec(); };
  ContractPickerData* data = m_pickerData.get();
  // The maps are filled once here and only read afterwards.
  if (!s.model.nameOf) s.model.nameOf = [data](const std::string& code) {
    const auto it = data->CodeToName().find(code);
    return it == data->CodeToName().end() ? std::string() : it->second;
  };
  if (!s.model.codeOf) s.model.codeOf = [data](const std::string& name) {
    const auto it = data->NameToCode().find(name);
    return it == data->NameToCode().end() ? std::string() : it->second;
  };
  m_model = std::make_shared<WatchedContractsModel>(s.model);
  m_model->Load();

  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, Colour(WatchedContractsModel::kBackground));
  setPalette(palette);

  m_table = new WatchedTableModel(m_model);
  m_table->setParent(this);
  m_grid = new QTableView(this);
  m_grid->setObjectName("grid123");
  m_grid->setModel(m_table);
  m_grid->horizontalHeader()->hide();
  m_grid->verticalHeader()->hide();
  m_grid->verticalHeader()->setDefaultSectionSize(kRowHeight);
  m_grid->setShowGrid(false);
  m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
  m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_grid->setStyleSheet("QTableView { background: rgb(46,46,46); border: none; }");
  connect(m_grid, &QTableView::doubleClicked, this, [this](const QModelIndex& index) { OnRowDoubleClicked(index.row()); });

  m_link = new CHyperLink(this);
  m_link->setObjectName("link1244");
  m_link->SetWindowText("合约订阅");
  m_link->SetLinkFont(gdi::Font::Point(92, "微软雅黑", logicalDpiY()));
  m_link->SetColors(gdi::RGB(44, 135, 200), gdi::RGB(223, 106, 21), kNoColor);
  m_link->resize(10, 20);
  m_link->PositionWindow();
  m_link->SetClickFunc([this] { OnSubscribe(); });
  m_close = new CPublicColorButton(this, 275);
  m_close->setObjectName("button275");
  m_close->SetImage("close.png", WatchedContractsModel::kBackground, -1, -1);
  connect(m_close, &QAbstractButton::clicked, this, [this] { hide(); });
  resize(kWidth, 300);
  PlaceHeader();
  FitHeight();
}

CDlgFloatSubContract::~CDlgFloatSubContract() = default;

void CDlgFloatSubContract::PlaceHeader() {
  m_close->move(width() - 5 - m_close->width(), 5);
  // The link ends 15 pixels left of the close button's right edge.
  m_link->move(m_close->x() + m_close->width() - 15 - m_link->width(), 5);
}

void CDlgFloatSubContract::FitHeight() {
  const int gridRows = m_table->rowCount();
  m_shownRows = WatchedContractsModel::VisibleRows(gridRows);
  // The grid takes the window's width; the change column gets what the name
  // and price leave (a scroll bar's width less when the rows scroll), so that
  // "↑1350.00" is not cut.
  const int gridWidth = width() - 2;
  const bool scrolls = gridRows > m_shownRows;
  m_grid->setColumnWidth(0, 88);
  m_grid->setColumnWidth(1, 62);
  m_grid->setColumnWidth(2, std::max(40, gridWidth - 150 - 2 - (scrolls ? m_grid->verticalScrollBar()->sizeHint().width() : 0)));
  m_grid->setGeometry(1, 40, gridWidth, m_shownRows * kRowHeight + 2);
  resize(width(), m_grid->geometry().bottom() + 2);
  update();
}

void CDlgFloatSubContract::Refresh() {
  m_table->Reset();
  FitHeight();
}

void CDlgFloatSubContract::OnSubscribe() {
  CSelectHYDlg picker(this);
  picker.SetData(m_pickerData.get());
  picker.SetChosenPairs(TopCode_StoredPairs());
  QPointer<CDlgFloatSubContract> self(this);
  picker.SetCallback([self](const std::vector<ContractNameCode>& pairs) {
    if (!self) return;
    if (!self->m_model->ApplyPicker(pairs))
      Prompt_MessageBox(self, "关注合约保存失败！", "提示", MB_OK | MB_ICONEXCLAMATION);
    self->Refresh();
  });
  m_services.execPicker(picker);
}

void CDlgFloatSubContract::OnRowDoubleClicked(int row) {
  if (const auto chosen = m_model->DoubleClick(row); chosen && m_services.onChosen) m_services.onChosen(*chosen);
}

void CDlgFloatSubContract::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  PlaceHeader();
}

void CDlgFloatSubContract::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QFont font = gdi::ToQFont(gdi::Font{"微软雅黑", 20});
  painter.setFont(font);
  painter.setPen(QColor(233, 232, 233));
  painter.drawText(5, 5 + QFontMetrics(font).ascent(), QStringLiteral("盯盘模式"));
}

void CDlgFloatSubContract::mousePressEvent(QMouseEvent* event) {
  // The header is the caption: a drag there moves the window.
  if (event->button() == Qt::LeftButton && event->position().y() < kCaption && windowHandle())
    windowHandle()->startSystemMove();
  QWidget::mousePressEvent(event);
}

void CDlgFloatSubContract::closeEvent(QCloseEvent* event) {
  event->ignore();  // closing only hides it
  hide();
}
