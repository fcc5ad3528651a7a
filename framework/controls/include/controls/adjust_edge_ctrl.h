// The pane edge as a window: a thin bar in its colour that the user drags
// (adjust_edge.h decides what a drag does). Owners of the named modes show
// CEdgeDlg (small_dialogs.h) as their feedback bar while a drag runs.
//
// The edge holds the windows of its lists by guarded pointers: a window
// destroyed while listed drops out of its list instead of being moved.
// An owner of a named mode is the edge's parent and implements
// CAdjustEdgeOwner. The parent's class name ("CWndNoteList",
// "CWndBaseInfo") and a listed window's control id are set on those windows
// with SetWindowClassName and SetControlId.
#pragma once

#include <QPointer>
#include <QWidget>

#include <string>
#include <vector>

#include "controls/adjust_edge.h"

void SetWindowClassName(QWidget& window, const std::string& name);
std::string WindowClassName(const QWidget* window);
void SetControlId(QWidget& window, int id);
int ControlId(const QWidget* window);

class CAdjustEdgeCtrl : public QWidget, private AdjustEdgeSite {
 public:
  // An edge with its mode text, as a child of `parent`.
  CAdjustEdgeCtrl(const std::string& text, QWidget* parent, ControlVariant program = ControlVariant::Terminal);

  void SetWindowText(const std::string& text) { m_strText = text; }
  std::string GetWindowText() const { return m_strText; }
  // Windows above (left of) and below (right of) the edge; not owned.
  void AddFirstWindow(QWidget* window) { m_firstWindows.emplace_back(window); }
  void AddSecondWindow(QWidget* window) { m_secondWindows.emplace_back(window); }
  void SetColor(gdi::COLORREF color);
  gdi::COLORREF GetColor() const { return m_logic.m_clrEdge; }
  // 0: the edge moves up and down; 1: left and right.
  void SetOrientation(int orientation);
  // The optimiser's edge: directions the list windows may not move.
  void SetNoMove(bool up, bool down, bool left, bool right);
  // False while a named-mode drag hides the edge.
  bool IsEdgeShown() const { return m_bShown; }
  const AdjustEdgeLogic& logic() const { return m_logic; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  // AdjustEdgeSite
  std::string WindowText() const override { return m_strText; }
  bool HasParent() const override { return parentWidget() != nullptr; }
  std::string ParentClassName() const override { return WindowClassName(parentWidget()); }
  gdi::RECT ParentWindowRect() const override;
  gdi::RECT ParentClientRect() const override;
  CAdjustEdgeOwner* Owner() const override;
  gdi::RECT EdgeWindowRect() const override;
  gdi::RECT EdgeRectInParent() const override;
  void MoveEdge(const gdi::RECT& inParent) override;
  void ShowEdge(bool show) override;
  void SetCapture(bool capture) override;
  void SetSizeCursor(bool leftRight) override;
  void TakeFocus() override;
  std::vector<EdgeWindow> Windows(EdgeList list) override;
  void MoveWindow(EdgeList list, std::size_t index, const gdi::RECT& inParent) override;
  void PostLayout() override;

  std::vector<QPointer<QWidget>>& ListOf(EdgeList list) {
    return list == EdgeList::First ? m_firstWindows : m_secondWindows;
  }

  AdjustEdgeLogic m_logic;
  std::string m_strText;
  std::vector<QPointer<QWidget>> m_firstWindows;
  std::vector<QPointer<QWidget>> m_secondWindows;
  bool m_bShown = true;
};
