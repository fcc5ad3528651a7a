// The equity-curve control: a child window that shows the series of a
// CurveModel (curve_model.h) and forwards the user's mouse and keys to it.
// A double-click on a point tells the parent window with 15001 / 4 and a
// copy of the point's {value, time} (CurvePointValue); CQXCurveCtrlEx first
// tells it with 15001 / 4 alone. The right button opens the menu of dots and
// colour scheme; Left and Right step the selection.
#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <QPointer>
#include <QWidget>

#include "controls/curve_model.h"

class QMenu;

class CQXCurveCtrl : public QWidget {
 public:
  explicit CQXCurveCtrl(QWidget* parent = nullptr);
  ~CQXCurveCtrl() override;

  // Settings owners write before the first paint (margins, colours, titles).
  CurveSettings& Settings() { return m_model.Settings(); }
  const CurveModel& Model() const { return m_model; }

  int AddCurve(const std::string& name, gdi::COLORREF color, int kind = 0, int width = 1,
               const std::string& legend = {}, bool addZeroPoint = false);
  // 1 when the series exists (and the window repaints), else 0.
  int SetCurveMark(const std::string& name);
  // 1 when the point was added, 0 when nothing changed; with `repaint` the
  // whole window repaints.
  int AddCurveData(const std::string& name, double value, double time, bool repaint);
  void ClearAllCurves();
  void SetColors(gdi::COLORREF background, gdi::COLORREF grid, gdi::COLORREF label, gdi::COLORREF highlight);

  // The menu of the last right click while it is open.
  QMenu* ContextMenu() const { return m_menu; }

  // The tip of the point under the mouse: `text` of its value and time (nothing:
  // the tip stays as it is, as for a move in the same second). Empty: no tip.
  using HoverTipText = std::function<std::optional<std::string>(double value, double time)>;
  void SetHoverTip(HoverTipText text);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void leaveEvent(QEvent* event) override;

  // The double-click on a point: tells the parent.
  virtual void OnLButtonDblClk(gdi::POINT at);
  // Sends the parent 15001 with the code and payload; 0 without a parent.
  void NotifyParent(std::intptr_t code, std::any payload = {});

 private:
  void ShowContextMenu(const QPoint& globalPos);

  CurveModel m_model;
  QPointer<QMenu> m_menu;
  HoverTipText m_hoverTip;
};

// The variant of the real-time profit-and-loss, money-curve and model-run
// windows: every double-click first tells the parent with 15001 / 4 alone.
class CQXCurveCtrlEx : public CQXCurveCtrl {
 public:
  using CQXCurveCtrl::CQXCurveCtrl;

 protected:
  void OnLButtonDblClk(gdi::POINT at) override;
};
