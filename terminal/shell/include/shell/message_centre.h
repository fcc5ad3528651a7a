// CDlgMessageCentre: the terminal's message list "消息中心", a modeless,
// resizable window over the message log. Every refresh (at its set-up and then
// every 3 s, also while hidden) puts the log's new messages at the top of its
// one column "消息"; when "有关键消息时自动弹出" is ticked (the user's setting,
// read again at every refresh), a key message shows the hidden window; 全部已读
// hides it until a new key message. The column spans the list (client width - 30) at every
// size. The main window makes it once (timer 3, hidden) and shows
// or hides it from then on. The list's context menu copies one message or all
// of them to the clipboard as UTF-8. The logic is MessageCentreFeed's; the
// window only shows and forwards. Window thread only.
#pragma once

#include <QDialog>
#include <QMenu>
#include <QPointer>

#include <string>

#include "shell/message_centre_feed.h"

class CListCtrl2;
class QCheckBox;
class QPushButton;
class QTimer;

class CDlgMessageCentre : public QDialog {
 public:
  // Builds the window (hidden) and runs its set-up: the check box from
  // MsgCentre_IsPopupOn, the list, a first Refresh, the refresh timer of
  // `refreshMs` (tests shorten it), 500 x 350 at (0, 0).
  explicit CDlgMessageCentre(QWidget* parent, MessagePublicClass& log, int refreshMs = 3000);
  explicit CDlgMessageCentre(QWidget* parent = nullptr);
  ~CDlgMessageCentre() override;

  // Puts the log's new messages at the top of the list (newest on top); then,
  // with the box ticked and a key message since the last look, shows the window.
  void Refresh();
  // The feed's step: takes the new messages into NewRows (see MessageCentreFeed).
  int CollectNewMessages() { return m_feed.CollectNewMessages(); }
  const MessageCentreFeed& Feed() const { return m_feed; }

  bool m_bAutoPopup = true;
  CListCtrl2* m_listMessages = nullptr;
  QCheckBox* m_checkAutoPopup = nullptr;   // 1109 "有关键消息时自动弹出"
  QPushButton* m_btnReadAll = nullptr;     // 1 "全部已读": OnReadAll
  QPushButton* m_btnCancel = nullptr;      // 2 "取消": hides the window

  // The context menu of the last right click on a message, while it is open.
  QMenu* ContextMenu() const { return m_menu; }
  // The message texts of the list from the top down (line ends included).
  std::vector<std::string> MessageTexts() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void OnInitDialog(int refreshMs);
  void OnAutoPopup(bool checked);
  // 全部已读: the messages so far are read (no pop-up for them) and the window hides.
  void OnReadAll();
  void OnRClickList(const QPoint& pos);
  void LayOut();

  MessageCentreFeed m_feed;
  QTimer* m_timer = nullptr;
  QPointer<QMenu> m_menu;
};
