// The dialog library's splitter edge CUDAdjustEdgeCtrl (a thin bar in its
// colour that the user drags; ud_edge.h holds its rules) and CUDEdgeDlg, the
// plain RGB(236,233,217) bar that shows where a dragged edge will go.
//
// While it drags, the edge does not hide its window (a hidden window loses
// the mouse): it stops painting until the button is released. Window thread.
#pragma once

#include <QPointer>
#include <QWidget>

#include <string>
#include <vector>

#include "canvas/canvas.h"
#include "dialogkit/ud_edge.h"

class CUDAdjustEdgeCtrl : public QWidget {
 public:
  CUDAdjustEdgeCtrl(const std::string& text, QWidget* parent);

  void SetWindowText(const std::string& text) { m_strText = text; }
  const std::string& GetWindowText() const { return m_strText; }
  void SetColor(gdi::COLORREF color) { m_clrEdge = color; update(); }
  gdi::COLORREF GetColor() const { return m_clrEdge; }
  // 0: drags up and down; 1: left and right.
  void SetOrientation(int orientation) { m_nOrientation = orientation; }
  void AddBeforeWindow(QWidget* window) { m_before.emplace_back(window); }
  void AddAfterWindow(QWidget* window) { m_after.emplace_back(window); }
  bool IsDragging() const { return m_bDragging; }
  bool IsEdgeShown() const { return m_bShown; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  UdEdgeStyle Style() const;
  UdEdgeOwner* LcdOwner() const;
  void Step(gdi::POINT cursor);

  std::vector<QPointer<QWidget>> m_before;
  std::vector<QPointer<QWidget>> m_after;
  gdi::POINT m_last{};
  int m_nLastStepY = 0;
  int m_nLastStepX = 0;
  gdi::COLORREF m_clrEdge = gdi::RGB(250, 0, 0);
  int m_nOrientation = 0;
  bool m_bDragging = false;
  bool m_bShown = true;
  std::string m_strText;
};

class CUDEdgeDlg : public QWidget {
 public:
  explicit CUDEdgeDlg(QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;
};
