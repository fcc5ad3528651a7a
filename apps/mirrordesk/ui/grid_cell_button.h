// CGridCellButton: the run/stop cell of the account lists, its text on a
// push-button face: raised (RGB(228, 184, 137)) or, while the left button is
// held on it, pressed (RGB(106, 181, 181)); "运行中" in red, "已停止" in blue,
// any other text in the button-text colour, on one line, cut with an
// ellipsis. It is never edited (read-only whatever the grid allows); what a
// press does is the main window's.
#pragma once

#include <QFontMetrics>
#include <QRect>

#include <memory>

#include "controls/grid_ctrl.h"

class QObject;

class CGridCellButton : public CGridCell {
 public:
  CGridCellButton();
  ~CGridCellButton() override;

  // The cell's flags with editing always off.
  Qt::ItemFlags GetState() const;
  void Draw(QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex& index,
            const CGridDelegate& delegate) override;
  void OnClickDown(QPoint relative) override;
  // The left button released: the raised face again.
  void OnClick();
  bool OnDblClick(QPoint) override { return true; }
  QVariant data(int role) const override;
  void setData(int role, const QVariant& value) override;

  bool Pressed() const { return m_bPressed; }
  // The colours of the face and of a text.
  static QColor FaceColor(bool pressed);
  static QColor TextColor(const QString& text);
  // The text as drawn in `width` pixels: cut with an ellipsis when it does not fit.
  static QString ShownText(const QString& text, const QFontMetrics& metrics, int width);

 private:
  void Invalidate();
  bool m_bPressed = false;
  QRect m_rcCell;
  std::unique_ptr<QObject> m_release;  // catches the release while pressed
};
