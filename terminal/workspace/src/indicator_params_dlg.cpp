// The indicator parameter and line-style dialog and its rules.
#include "workspace/indicator_params_dlg.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "chart/stock_graph.h"
#include "controls/grid_bases.h"
#include "foundation/timeutil.h"
#include "strategyhost/host.h"
#include "ui/prompt.h"
#include "ui/window_bus.h"
#include "workspace/custom_graph.h"
#include "workspace/index_property.h"

std::vector<int> IndicatorParams_StyleLines(const IndicatorInfo& indicator) {
  std::vector<int> lines;
  for (int i = 0; i < indicator.nArryTargetSize && static_cast<int>(lines.size()) < kIndicatorStyleRows; ++i) {
    const IndicatorProperty& t = indicator.arryTarget[i];
    const int style = static_cast<int>(t.lstyle);
    if (static_cast<int>(t.targetStyle) == 1 && (style == 0 || style == 1)) lines.push_back(i);
  }
  return lines;
}

std::string IndicatorParams_ValueText(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.0f", value);
  return text;
}

std::optional<double> IndicatorParams_ParseValue(const std::string& text) {
  const char* begin = text.c_str();
  char* end = nullptr;
  const double v = std::strtod(begin, &end);
  if (end == begin) return std::nullopt;
  while (*end == ' ') ++end;
  if (*end != '\0' || !std::isfinite(v)) return std::nullopt;
  return v;
}

bool IndicatorParams_Apply(IndicatorInfo& indicator, const IndicatorParamsEdit& edit) {
  bool changed = false;
  for (int k = 0; k < indicator.nArryParSize && k < static_cast<int>(edit.values.size()); ++k) {
    const std::optional<double>& v = edit.values[static_cast<std::size_t>(k)];
    if (!v || std::fabs(*v - indicator.arryPar[k].par) <= 1e-8) continue;
    indicator.arryPar[k].par = *v;
    changed = true;
  }
  const std::vector<int> lines = IndicatorParams_StyleLines(indicator);
  for (std::size_t r = 0; r < lines.size() && r < edit.lines.size(); ++r) {
    IndicatorProperty& t = indicator.arryTarget[lines[r]];
    const IndicatorParamsEdit::Line& e = edit.lines[r];
    const LINE_TYPE style = static_cast<LINE_TYPE>(e.lstyle == 1 ? 1 : 0);
    if (t.lstyle != style || t.lwidth != e.lwidth || t.lcolor != e.lcolor) changed = true;
    t.lstyle = style;
    t.lwidth = e.lwidth;
    t.lcolor = e.lcolor;
  }
  return changed;
}

namespace {

constexpr int kValueColumn = 1;

QString ColourSheet(long colour) {
  const auto c = static_cast<unsigned long>(colour);
  return QString("background-color: rgb(%1, %2, %3);").arg(c & 0xFF).arg((c >> 8) & 0xFF).arg((c >> 16) & 0xFF);
}

}  // namespace

CIndicatorParamaterModifyDlg::CIndicatorParamaterModifyDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle("指标参数修改");
  auto* top = new QHBoxLayout;
  m_list = new QListWidget(this);
  m_list->setFixedWidth(170);
  top->addWidget(m_list);

  auto* right = new QVBoxLayout;
  auto* lineBox = new QGroupBox("线型", this);
  auto* grid = new QGridLayout(lineBox);
  for (int i = 0; i < kIndicatorStyleRows; ++i) {
    Row& row = m_rows[static_cast<std::size_t>(i)];
    row.name = new QLineEdit(lineBox);
    row.name->setReadOnly(true);
    row.type = new QComboBox(lineBox);
    row.type->addItems({"实线", "虚线"});
    row.width = new QComboBox(lineBox);
    for (int w = 1; w <= 7; ++w) row.width->addItem(QString("%1像素").arg(w));
    row.colour = new QPushButton(lineBox);
    row.colour->setFixedWidth(48);
    QObject::connect(row.colour, &QPushButton::clicked, this, [this, i] {
      Row& r = m_rows[static_cast<std::size_t>(i)];
      if (const auto chosen = Prompt_ChooseColor(this, static_cast<gdi::COLORREF>(r.lcolor))) {
        SetRowColour(r, static_cast<long>(*chosen));
      }
    });
    grid->addWidget(row.name, i, 0);
    grid->addWidget(row.type, i, 1);
    grid->addWidget(row.width, i, 2);
    grid->addWidget(row.colour, i, 3);
  }
  right->addWidget(lineBox);

  auto* paramBox = new QGroupBox("参数", this);
  auto* paramLayout = new QVBoxLayout(paramBox);
  // The grid's notifications go to its parent, the group box, which hands
  // them to the dialog.
  m_grid = new CNoteListEx(paramBox);
  m_grid->setObjectName("11321");
  m_grid->setColumnCount(2);
  m_grid->setHorizontalHeaderLabels({"名称", "数值"});
  m_grid->SetFixedRowCount(1);
  m_grid->setColumnWidth(0, 115);
  m_grid->setColumnWidth(1, 80);
  m_grid->setMinimumHeight(120);
  paramLayout->addWidget(m_grid);
  right->addWidget(paramBox);
  top->addLayout(right);

  auto* buttons = new QHBoxLayout;
  const auto button = [&](const char* text, auto handler) {
    auto* b = new QPushButton(text, this);
    QObject::connect(b, &QPushButton::clicked, this, handler);
    buttons->addWidget(b);
    return b;
  };
  button("编辑指标公式", [this] { Prompt_MessageBox(this, "待实现！", "", MB_OK); });
  button("指标说明", [this] { Prompt_MessageBox(this, "待实现！", "", MB_OK); });
  buttons->addStretch();
  button("确定", [this] {
    ApplyChanges();
    accept();
  })->setDefault(true);
  button("取消", [this] { reject(); });
  button("应用", [this] { ApplyChanges(); });

  auto* all = new QVBoxLayout(this);
  all->addLayout(top);
  all->addLayout(buttons);

  QObject::connect(m_list, &QListWidget::currentRowChanged, this, [this] { OnSelectIndicator(); });
  m_gridHost = paramBox;
  WindowBus::Instance().Attach(paramBox, [this](const WindowMessage& m) -> std::intptr_t {
    if (m.message != WND_GRID_NOTIFY) return 0;
    if (const auto* n = m.Payload<NM_GRIDVIEW>()) OnGridNotify(n->iRow, n->iColumn, n->code);
    return 0;
  });
}

CIndicatorParamaterModifyDlg::~CIndicatorParamaterModifyDlg() { WindowBus::Instance().Detach(m_gridHost); }

void CIndicatorParamaterModifyDlg::showEvent(QShowEvent* event) {
  if (!m_bInitDone) OnInitDialog();
  QDialog::showEvent(event);
}

void CIndicatorParamaterModifyDlg::OnInitDialog() {
  m_bInitDone = true;
  const QSignalBlocker quiet(m_list);
  m_list->clear();
  int select = -1;
  if (m_pGraph != nullptr) {
    for (const IndicatorInfo* i : m_pGraph->m_instr.arryIndicator) {
      if (select < 0 && m_strSelect == i->chName) select = m_list->count();
      m_list->addItem(QString::fromUtf8(i->chName));
    }
  }
  m_list->setCurrentRow(select);
  OnSelectIndicator();
}

IndicatorInfo* CIndicatorParamaterModifyDlg::SelectedIndicator() const {
  const int at = m_list->currentRow();
  if (m_pGraph == nullptr || at < 0 || at >= static_cast<int>(m_pGraph->m_instr.arryIndicator.size())) return nullptr;
  return m_pGraph->m_instr.arryIndicator[static_cast<std::size_t>(at)];
}

void CIndicatorParamaterModifyDlg::SetRowColour(Row& row, long colour) {
  row.lcolor = colour;
  row.colour->setStyleSheet(ColourSheet(colour));
}

void CIndicatorParamaterModifyDlg::OnSelectIndicator() {
  const IndicatorInfo* indicator = SelectedIndicator();
  // The grid: one row per parameter below the header.
  m_grid->setRowCount(0);
  m_shownValues.clear();
  for (Row& row : m_rows) {
    row.name->clear();
    row.name->setEnabled(false);
    row.type->setCurrentIndex(-1);
    row.type->setEnabled(false);
    row.width->setCurrentIndex(-1);
    row.width->setEnabled(false);
    SetRowColour(row, 0xFFFFFF);
    row.colour->setEnabled(false);
  }
  if (indicator == nullptr) return;
  m_grid->setColumnWidth(0, indicator->nArryParSize < 10 ? 133 : 115);
  m_grid->setRowCount(indicator->nArryParSize);
  for (int k = 0; k < indicator->nArryParSize; ++k) {
    auto* name = new QTableWidgetItem(QString::fromUtf8(indicator->arryPar[k].name));
    name->setFlags(name->flags() & ~Qt::ItemIsEditable);
    m_grid->setItem(k, 0, name);
    m_shownValues.push_back(IndicatorParams_ValueText(indicator->arryPar[k].par));
    m_grid->setItem(k, kValueColumn, new QTableWidgetItem(QString::fromStdString(m_shownValues.back())));
    m_grid->SetCellType<CGridCellSpin>(k, kValueColumn);
  }
  const std::vector<int> lines = IndicatorParams_StyleLines(*indicator);
  for (std::size_t r = 0; r < lines.size(); ++r) {
    const IndicatorProperty& t = indicator->arryTarget[lines[r]];
    Row& row = m_rows[r];
    row.name->setText(QString::fromUtf8(t.name));
    row.type->setEnabled(true);
    row.type->setCurrentIndex(static_cast<int>(t.lstyle) == 1 ? 1 : 0);
    row.width->setEnabled(true);
    row.width->setCurrentIndex(t.lwidth >= 1 && t.lwidth <= 7 ? static_cast<int>(t.lwidth) - 1 : -1);
    row.colour->setEnabled(true);
    SetRowColour(row, t.lcolor);
  }
}

bool CIndicatorParamaterModifyDlg::ApplyChanges() {
  IndicatorInfo* indicator = SelectedIndicator();
  if (indicator == nullptr) return false;
  IndicatorParamsEdit edit;
  for (int k = 0; k < indicator->nArryParSize; ++k) {
    const QTableWidgetItem* cell = m_grid->item(k, kValueColumn);
    const std::string text = cell ? cell->text().toStdString() : std::string();
    if (k < static_cast<int>(m_shownValues.size()) && text == m_shownValues[static_cast<std::size_t>(k)]) {
      edit.values.emplace_back();
      continue;
    }
    const std::optional<double> v = IndicatorParams_ParseValue(text);
    if (!v) {
      Prompt_MessageBox(this, "参数“" + std::string(indicator->arryPar[k].name) + "”不是数值！", "温馨提示",
                        MB_OK | MB_ICONEXCLAMATION);
      return false;
    }
    edit.values.push_back(v);
  }
  const std::vector<int> lines = IndicatorParams_StyleLines(*indicator);
  for (std::size_t r = 0; r < lines.size(); ++r) {
    const Row& row = m_rows[r];
    IndicatorParamsEdit::Line line;
    line.lstyle = row.type->currentIndex() == 1 ? 1 : 0;
    line.lwidth = static_cast<unsigned>(row.width->currentIndex() + 1);
    line.lcolor = row.lcolor;
    edit.lines.push_back(line);
  }
  if (!IndicatorParams_Apply(*indicator, edit)) return false;
  // The cells now stand for the stored values.
  for (int k = 0; k < indicator->nArryParSize && k < static_cast<int>(m_shownValues.size()); ++k) {
    if (const QTableWidgetItem* cell = m_grid->item(k, kValueColumn)) {
      m_shownValues[static_cast<std::size_t>(k)] = cell->text().toStdString();
    }
  }
  Pm_SetVar(indicator->ownerKey, indicator->indicatorID);
  if (m_pGraph != nullptr) {
    Pm_ModifyDataToPolicy(indicator->ownerKey, indicator->indicatorID, 0, m_pGraph->m_instr.contractCode,
                          m_pGraph->m_nCycleValue * m_pGraph->m_nCycleUnit, NOW_PRICE, 100000000);
    const std::string first = Time_TimeToString(static_cast<TimeValue>(m_pGraph->m_dFirstBarTime), 4);
    const std::string last = Time_TimeToString(static_cast<TimeValue>(m_pGraph->m_dLastBarTime), 4);
    Pm_UseHisCalPolicy(indicator->ownerKey, first, last, 2, 300);
  }
  if (m_pPane != nullptr) m_pPane->Invalidate();
  if (IndexProperty_Save(*indicator) == IndexPropertySave::Refused) {
    Prompt_MessageBox(this, "指标设置保存失败！", "温馨提示", MB_OK | MB_ICONEXCLAMATION);
  }
  return true;
}

void CIndicatorParamaterModifyDlg::OnGridNotify(int, int, int code) {
  if (code == GVN_SPIN_STEPPED) ApplyChanges();
}
