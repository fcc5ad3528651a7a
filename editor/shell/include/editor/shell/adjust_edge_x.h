// CAdjustEdgeCtrlX: the code-template window's splitter bar. It resizes the
// windows listed on either side of it once, when the mouse button is
// released where the drag ended; the bar does not follow the mouse.
// AdjustEdgeX decides a drag on rectangles alone (the tests drive it); the
// control holds the windows (siblings of the bar) by guarded pointers and
// applies the result.
// Window thread only.
#pragma once

#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// A drag of the bar by (dx, dy) in mode 0 (a horizontal bar moved up and
// down) or 1 (a vertical bar moved left and right). Rectangles in one
// coordinate system (the parent's). The first before-window is the one
// held to the minimum size; no after-window is limited but the first.
struct AdjustEdgeX {
  int m_nMinSize = 10;
  int m_nMode = 0;

  struct Result {
    bool moved = false;
    std::string debugText;  // why nothing moved ("" when it did)
    QRect bar;
    std::vector<QRect> before, after;
  };
  // Nothing moves when a list is empty ("AdjustEdgeCtrl未初始化") or when the
  // first before-window would keep m_nMinSize pixels or less, or the first
  // after-window would ("CAdjustEdgeCtrlX:向上拖动已超过边界", 向下, 向左, 向右).
  // Otherwise the bar moves by the offset, before-windows keep their top
  // (left) and grow by it, after-windows move their top (left) by it and
  // keep their bottom (right).
  Result Drag(int dx, int dy, const QRect& bar, const std::vector<QRect>& before,
              const std::vector<QRect>& after) const;
};

class CAdjustEdgeCtrlX : public QWidget {
 public:
  struct Impl {
    bool m_bNoPaint = false;
    AdjustEdgeX m_edge;
    QColor m_color{240, 240, 240};
    std::vector<QPointer<QWidget>> m_before, m_after;
    std::function<void()> m_fnOnChange;
    std::function<void()> m_fnOnDoubleClick;
    bool m_bDragging = false;
    QPoint m_lastPoint;  // global position of the button-down
    int m_lastDx = 0, m_lastDy = 0;
  };

  explicit CAdjustEdgeCtrlX(QWidget* parent = nullptr);
  Impl& GetImpl() { return *m_impl; }
  void AddBeforeWindow(QWidget* window) { m_impl->m_before.emplace_back(window); }
  void AddAfterWindow(QWidget* window) { m_impl->m_after.emplace_back(window); }
  // The drag ending at the global point (x, y); true when it moved.
  bool Drag(int x, int y);
  // The debug text of the last refused drag.
  const std::string& LastDebugText() const { return m_lastDebug; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  std::shared_ptr<Impl> m_impl;
  std::string m_lastDebug;
};
