#include "workspace/page_dialogs.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "canvas/qt_canvas.h"
#include "ui/prompt.h"
#include "ui/window_bus.h"
#include "workspace/workspace_manager.h"

namespace {

// A few candlesticks, the dialog's picture.
QImage CandlePicture() {
  QImage image(53, 44, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  gdi::QtCanvas canvas(painter);
  const struct {
    int x, high, open, close, low;
  } bars[] = {{4, 30, 34, 24, 38}, {14, 16, 26, 20, 32}, {24, 10, 20, 14, 24}, {34, 14, 16, 26, 30}, {44, 4, 22, 8, 26}};
  for (const auto& b : bars) {
    const bool up = b.close < b.open;
    const gdi::COLORREF color = up ? gdi::RGB(220, 40, 40) : gdi::RGB(20, 150, 60);
    canvas.SelectPen(gdi::Pen::Solid(color));
    canvas.MoveTo(b.x + 2, b.high);
    canvas.LineTo(b.x + 2, b.low);
    canvas.FillSolidRect(gdi::RECT{b.x, std::min(b.open, b.close), b.x + 5, std::max(b.open, b.close) + 1}, color);
  }
  return image;
}

}  // namespace

QImage TemplatePicture(int type, int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  QPainter painter(&image);
  gdi::QtCanvas canvas(painter);
  canvas.FillSolidRect(gdi::RECT{0, 0, width, height}, gdi::RGB(211, 211, 211));
  PageLayoutRecord layout;
  if (type >= 0 && type < kTemplateCount) WorkSpace_FillLayout(layout, type, 0, 0, width - 1, height - 1);
  canvas.SelectPen(gdi::Pen::Solid(gdi::RGB(0, 0, 0)));
  for (const LinePoint& line : layout.lines) {
    canvas.MoveTo(line.x1, line.y1);
    canvas.LineTo(line.x2, line.y2);
    canvas.SetPixel(line.x2, line.y2, gdi::RGB(0, 0, 0));
  }
  canvas.SelectBrush(gdi::Brush::Null());
  canvas.Rectangle(0, 0, width, height);
  return image;
}

CTemplateDlg::CTemplateDlg(QWidget* parent, QObject* owner) : QDialog(parent), m_owner(owner ? owner : parent) {
  setWindowTitle("多屏模板");
  setFixedSize(174, 506);
  for (int i = 0; i < kTemplateCount; ++i) {
    const TemplateButtonRect r = TemplatePicker_ButtonRect(i);
    auto* button = new QPushButton(this);
    button->setObjectName(QString("template%1").arg(i));
    button->setGeometry(r.left, r.top, r.width, r.height);
    button->setIcon(QPixmap::fromImage(TemplatePicture(i, r.width - 4, r.height - 4)));
    button->setIconSize(QSize(r.width - 4, r.height - 4));
    button->setToolTip(QString::fromStdString(TemplatePicker_Tooltip(i)));
    connect(button, &QPushButton::clicked, this, [this, i] {
      if (m_owner) WindowBus::Instance().Send(m_owner, WindowMessage(WND_TEMPLATE_PICKED, i, "ADDTEMPLATE"));
    });
  }
}

QPushButton* CTemplateDlg::Button(int index) const {
  return findChild<QPushButton*>(QString("template%1").arg(index), Qt::FindDirectChildrenOnly);
}

CSaveAlterPageDlg::CSaveAlterPageDlg(_CWorkSpaceManager& store, QWidget* parent)
    : QDialog(parent), m_model(store) {
  setWindowTitle("保存/修改页面");
  resize(420, 400);
  m_name = new QLineEdit(this);
  m_name->setAlignment(Qt::AlignCenter);
  m_name->setMaxLength(40);
  auto* picture = new QLabel(this);
  picture->setPixmap(QPixmap::fromImage(CandlePicture()));
  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel("页面名称：", this));
  top->addWidget(m_name, 1);
  top->addWidget(picture);

  auto caption = [this](const char* text) {
    auto* edit = new QLineEdit(text, this);
    edit->setEnabled(false);
    edit->setAlignment(Qt::AlignCenter);
    return edit;
  };
  m_all = new QListWidget(this);
  m_shown = new QListWidget(this);
  auto* buttons = new QVBoxLayout;
  buttons->addStretch();
  for (const char* text : {"选入>>", "<<选出", "上移", "下移", "改名", "删除", "保存修改名称", "退出"}) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(text);
    b->setMinimumWidth(b->fontMetrics().horizontalAdvance(QString::fromUtf8("保存修改名称")) + 24);
    buttons->addWidget(b);
  }
  buttons->addStretch();
  Button("保存修改名称")->setDefault(true);
  Button("改名")->setToolTip("请在页面名称修改");

  auto* grid = new QGridLayout;
  grid->addWidget(caption("所有页面"), 0, 0);
  grid->addWidget(caption("书签页面"), 0, 2);
  grid->addWidget(m_all, 1, 0);
  grid->addLayout(buttons, 1, 1);
  grid->addWidget(m_shown, 1, 2);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addLayout(grid);

  connect(m_all, &QListWidget::currentRowChanged, this, [this](int row) {
    if (m_filling || row < 0) return;
    m_model.SelectAll(row);
    Refill();
  });
  connect(m_shown, &QListWidget::currentRowChanged, this, [this](int row) {
    if (m_filling || row < 0) return;
    m_model.SelectShown(row);
    Refill();
  });
  connect(m_name, &QLineEdit::textEdited, this, [this](const QString& text) {
    const std::string refusal = m_model.TypeName(text.toStdString());
    if (refusal.empty()) return;
    m_name->setText(QString::fromStdString(m_model.NameText()));
    Tell(refusal);
  });
  auto command = [this](const char* text, auto action) {
    connect(Button(text), &QPushButton::clicked, this, [this, action] {
      const std::string message = action(m_model);
      Refill();
      Tell(message);
    });
  };
  command("选入>>", [](PageManagerModel& m) { return m.Bookmark(); });
  command("<<选出", [](PageManagerModel& m) { return m.Unbookmark(), std::string(); });
  command("上移", [](PageManagerModel& m) { return m.MoveUp(), std::string(); });
  command("下移", [](PageManagerModel& m) { return m.MoveDown(), std::string(); });
  command("改名", [](PageManagerModel& m) { return m.EnterRename(); });
  command("保存修改名称", [](PageManagerModel& m) { return m.ApplyRename(); });
  command("删除", [](PageManagerModel& m) { return m.Delete(); });
  connect(Button("退出"), &QPushButton::clicked, this, &QDialog::reject);
  Refill();
}

CSaveAlterPageDlg::~CSaveAlterPageDlg() { m_model.Close(); }

QPushButton* CSaveAlterPageDlg::Button(const char* text) const {
  return findChild<QPushButton*>(QString::fromUtf8(text));
}

void CSaveAlterPageDlg::Refill() {
  m_filling = true;
  auto fill = [](QListWidget* list, const std::vector<std::string>& names, int selection) {
    list->clear();
    for (const auto& name : names) list->addItem(QString::fromStdString(name));
    list->setCurrentRow(selection, QItemSelectionModel::ClearAndSelect);
    if (selection < 0) list->clearSelection();
  };
  fill(m_all, m_model.AllList(), m_model.AllSelection());
  fill(m_shown, m_model.ShownList(), m_model.ShownSelection());
  m_name->setText(QString::fromStdString(m_model.NameText()));
  m_name->setEnabled(m_model.NameEditEnabled());
  m_filling = false;
}

void CSaveAlterPageDlg::Tell(const std::string& message) {
  if (!message.empty()) Prompt_MessageBox(this, message, "温馨提示", MB_OK | MB_ICONEXCLAMATION);
}
