// The terminal's owner-drawn tab strips and its soft push button, painted
// by the painters of tab_paint.h.
//
// - CReTabCtrl: the dark tab strip of the main window's rows (exchanges,
//   contract groups, pages); the owner adds and selects tabs as on any tab
//   bar. A right press posts WND_NOTIFY with 29 to the parent (not in the
//   dialog library's strip). The item size follows the display scale.
// - CNewTabCtrl: tabs in the owner's three fills with a light frame (the
//   profit-and-loss curve window).
// - CButtonEx: the condition-order dialogs' button with a soft fill, a hover
//   fill and captions split into two lines at a blank.
#pragma once

#include <QPushButton>
#include <QTabBar>

#include <functional>

#include "controls/tab_paint.h"

class CReTabCtrl : public QTabBar {
 public:
  explicit CReTabCtrl(QWidget* parent = nullptr, ControlVariant variant = ControlVariant::Terminal);

  // Colours, font and the leading separator.
  ReTabPainter& look() { return m_painter; }

  // Every tab this size; 0 x 0: each tab sized by its text.
  void SetItemSize(gdi::SIZE size);
  gdi::SIZE GetItemSize() const { return m_itemSize; }
  // The first tab's size times the display scale (truncated) becomes the
  // size of every tab; nothing without tabs.
  void UpdateItemSize();

  // The selection; -1 none (no tab drawn pressed), which a plain tab bar
  // cannot show. SetCurSel does not call the choose hook.
  void SetCurSel(int index);
  int GetCurSel() const { return m_bNoSelection ? -1 : currentIndex(); }
  // With a hook, a left press on a tab other than the selection (any tab
  // while none is selected) calls it with the index and selects nothing
  // itself: the owner decides (SetCurSel). Window thread.
  void SetOnChoose(std::function<void(int index)> choose) { m_choose = std::move(choose); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  QSize tabSizeHint(int index) const override;
  QSize minimumTabSizeHint(int index) const override;

 private:
  ReTabPainter m_painter;
  gdi::SIZE m_itemSize;
  bool m_bNoSelection = false;
  std::function<void(int)> m_choose;
};

class CNewTabCtrl : public QTabBar {
 public:
  explicit CNewTabCtrl(QWidget* parent = nullptr);

  // Fills, text colour and font.
  NewTabPainter& look() { return m_painter; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  QSize tabSizeHint(int index) const override;
  QSize minimumTabSizeHint(int index) const override;

 private:
  NewTabPainter m_painter;
};

class CButtonEx : public QPushButton {
 public:
  explicit CButtonEx(const QString& caption = {}, QWidget* parent = nullptr);

  ButtonExPainter& look() { return m_painter; }
  bool IsHover() const { return m_painter.m_bHover != 0; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  ButtonExPainter m_painter;
};
