/*
 * Draws a table cell as a push button whose face follows the left mouse button, and keeps that
 * cell read-only. A press arrives in OnClickDown, which sets m_bPressed and, on the first press,
 * puts a ReleaseWatch on the grid's viewport; the watch calls OnClick at a left release, which
 * clears the flag. Both end in Invalidate, so the cell is painted again with the new state.
 */
#include "grid_cell_button.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

namespace {

// Waits on the grid's viewport for the left button's release.
class ReleaseWatch : public QObject {
 public:
  explicit ReleaseWatch(CGridCellButton& cell) : m_cell(cell) {}
  // False lets the grid handle the release as well. The position is not checked, so a release
  // after dragging off the button also raises the face.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
      m_cell.OnClick();
    return false;
  }

 private:
  CGridCellButton& m_cell;
};

}  // namespace

CGridCellButton::CGridCellButton() { setFlags(flags() & ~Qt::ItemIsEditable); }

// Deleting m_release also takes the filter off the viewport, so a cell replaced while held down
// leaves no watch behind.
CGridCellButton::~CGridCellButton() = default;

Qt::ItemFlags CGridCellButton::GetState() const { return flags() & ~Qt::ItemIsEditable; }

QVariant CGridCellButton::data(int role) const {
  // No edit text: even a grid that allows editing has nothing to edit here.
  if (role == Qt::EditRole) return QVariant();
  return CGridCell::data(role);
}

void CGridCellButton::setData(int role, const QVariant& value) {
  CGridCell::setData(role, value);
  // Whoever sets the flags, the cell stays read-only.
  if (flags() & Qt::ItemIsEditable) setFlags(flags() & ~Qt::ItemIsEditable);
}

QColor CGridCellButton::FaceColor(bool pressed) { return pressed ? QColor(106, 181, 181) : QColor(228, 184, 137); }

QColor CGridCellButton::TextColor(const QString& text) {
  if (text == QStringLiteral("运行中")) return QColor(255, 0, 0);
  if (text == QStringLiteral("已停止")) return QColor(0, 0, 255);
  return QApplication::palette().color(QPalette::ButtonText);
}

QString CGridCellButton::ShownText(const QString& text, const QFontMetrics& metrics, int width) {
  return metrics.elidedText(text, Qt::ElideRight, width);
}

void CGridCellButton::Draw(QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex&,
                           const CGridDelegate&) {
  painter.save();
  QRect rect = option.rect;
  m_rcCell = rect;
  const QVariant back = CGridCell::data(Qt::BackgroundRole);
  // One pixel wider and taller than the cell: 80 x 22 is filled as 81 x 23.
  painter.fillRect(rect.adjusted(0, 0, 1, 1), back.isValid() ? back.value<QBrush>() : QBrush(Qt::white));
  rect = GetTextRect(rect);
  const QVariant font = CGridCell::data(Qt::FontRole);
  if (font.isValid()) painter.setFont(font.value<QFont>());
  QStyleOptionButton button;
  button.rect = rect;
  button.state = QStyle::State_Enabled | (m_bPressed ? QStyle::State_Sunken : QStyle::State_Raised);
  QApplication::style()->drawControl(QStyle::CE_PushButtonBevel, &button, &painter);
  // Inset by one pixel a side, so the flat colour leaves the style's bevel visible as a border.
  const QRect face = rect.adjusted(1, 1, -1, -1);
  painter.fillRect(face, FaceColor(m_bPressed));
  const QString label = text();
  painter.setPen(TextColor(label));
  const QString shown = ShownText(label, painter.fontMetrics(), face.width());
  painter.drawText(face, Qt::AlignCenter | Qt::TextSingleLine, shown);
  painter.restore();
}

void CGridCellButton::OnClickDown(QPoint) {
  m_bPressed = true;
  if (CGridCtrl* grid = Grid()) {
    // The watch stays installed after the release and serves later presses too.
    if (!m_release) {
      m_release = std::make_unique<ReleaseWatch>(*this);
      grid->viewport()->installEventFilter(m_release.get());
    }
  }
  Invalidate();
}

void CGridCellButton::OnClick() {
  m_bPressed = false;
  Invalidate();
}

void CGridCellButton::Invalidate() {
  if (CGridCtrl* grid = Grid()) grid->viewport()->update(grid->visualItemRect(this));
}
