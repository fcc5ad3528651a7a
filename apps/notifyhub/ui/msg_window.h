// The popup: a small frameless window on top at the bottom right of the work
// area, shown without taking the focus. Title, content and a link; a click on
// the close item closes it, one on the link, title or content opens the link
// (http and https only) and closes it. It closes itself 10 ticks of 500 ms
// after the count last restarted.
#pragma once

#include <QImage>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "notifyhub/logic/notifyhub_logic.h"

class QTimer;

class CMsgWindow : public QWidget {
 public:
  CMsgWindow(std::function<void(const std::string&)> openUrl, QWidget* owner = nullptr);

  void SetCloseOnClick(bool on) { m_closeOnClick = on; }
  // The skin: 150 x 100, the frame at 0,0-80,60 drawn nine-sliced (insets 35,
  // 25, 35, 30) with magenta transparent, the close button's three states at
  // y 60 (40 x 18), the link button's at y 80 (50 x 20). False when the file
  // cannot be read or is smaller: the popup then draws a plain frame.
  bool SetSkin(const std::string& file, QColor captionColour = Qt::black);
  bool HasSkin() const { return !m_skin.isNull(); }
  void SetMessage(const PopupTexts& texts);
  const PopupTexts& Texts() const { return m_texts; }
  // Bottom right of the work area, without activating.
  void ShowAtCorner();
  // Starts (or goes on with) the 500 ms ticks; `restart` counts them anew.
  void StartAutoClose(bool restart);
  // The action of an item (0 close, 1 link, 2 title, 3 content).
  void Fire(int item);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  std::function<void(const std::string&)> m_openUrl;
  std::vector<PopupItem> m_items;
  PopupTexts m_texts;
  PopupClick m_click;
  AutoClose m_autoClose;
  QTimer* m_timer = nullptr;
  QImage m_skin;
  QColor m_captionColour = Qt::black;
  int m_hover = -1;
  bool m_closeOnClick = true;
};
