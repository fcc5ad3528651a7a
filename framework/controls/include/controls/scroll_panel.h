// A window with scroll bars over a larger display area, scrolled by
// ScrollHelper (scroll_helper.h): the numeric parameter editor and the
// account risk-control settings lay their fields out on contents() and set
// the display size; the panel forwards its scroll-bar actions, wheel turns
// and size changes to the helper, which moves the contents.
//
// Both bars are always shown, disabled while the display fits.
#pragma once

#include <QWidget>

#include "controls/scroll_helper.h"

class QScrollBar;

class ScrollHelperPanel : public QWidget, private ScrollHelperWindow {
 public:
  explicit ScrollHelperPanel(QWidget* parent = nullptr);

  // The client area between the bars: the parent of the scrolled fields.
  QWidget* contents() const { return m_client; }
  ScrollHelper& helper() { return m_helper; }
  QScrollBar* scrollBar(int bar) const { return bar == gdi::SB_HORZ ? m_hBar : m_vBar; }

  // The size the contents need; the bars follow at once.
  void SetDisplaySize(int width, int height);
  // Lines per wheel notch (WHEEL_PAGESCROLL: a page); 0: the desktop's setting.
  void SetWheelScrollLines(unsigned lines) { m_wheelLines = lines; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  // ScrollHelperWindow
  gdi::RECT GetClientRect() const override;
  bool IsScrollBarShown(int bar) const override;
  int ScrollBarExtent(int bar) const override;
  gdi::SCROLLINFO GetScrollInfo(int bar) const override;
  void SetScrollInfo(int bar, const gdi::SCROLLINFO& info) override;
  void SetScrollPos(int bar, int pos) override;
  void ScrollWindow(int dx, int dy) override;
  unsigned GetWheelScrollLines() const override;

  void LayoutBars();
  void OnBarAction(int bar, int action);

  ScrollHelper m_helper;
  QWidget* m_client;
  QScrollBar* m_hBar;
  QScrollBar* m_vBar;
  QWidget* m_corner;
  unsigned m_wheelLines = 0;
  int m_barMax[2] = {0, 0};  // the range maxima as the helper set them
};
