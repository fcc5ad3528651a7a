// "已触发预警列表": the modeless window of the triggered alerts, two tabs
// (价格预警, 市场雷达) over one grid of 合约名, 报警时间, 报警原因, and the
// buttons 预警管理 (price tab) or 关闭雷达/开启雷达 (radar tab), 删除 and
// 清列表. It shows and forwards; AlertListView decides. Window thread only:
// the main window calls ShowAlerts on each list notification.
#pragma once

#include <functional>
#include <utility>

#include <QDialog>

#include "alerts/alert_list_view.h"

class QPushButton;
class QStackedLayout;
class QTabBar;
class CNoteListEx;

class CAlertListDlg : public QDialog {
 public:
  // `lists` and `engine` outlive the window.
  explicit CAlertListDlg(QWidget* parent = nullptr, AlertLists& lists = AlertLists_Instance(),
                         AlertEngine& engine = AlertEngine_Instance());

  // The list of `kind` changed: shows its tab (unless the user chose one) and
  // refreshes.
  void ShowAlerts(int kind);
  // 预警管理 opens this (the alert management window); the button is
  // disabled while it is empty.
  void SetOpenManage(std::function<void()> open);
  // Tells the user a text (删除 without a selection); a message box unless
  // replaced (tests).
  void SetPrompt(std::function<void(const std::string&)> prompt) { m_prompt = std::move(prompt); }

  AlertListView& View() { return m_view; }
  CNoteListEx& Grid() { return *m_grid; }
  QTabBar& Tabs() { return *m_tabs; }
  QPushButton& RadarButton() { return *m_btnRadar; }
  QPushButton& ManageButton() { return *m_btnManage; }
  QPushButton& DeleteButton() { return *m_btnDelete; }
  QPushButton& ClearButton() { return *m_btnClear; }
  // The double click on a grid row (what a mouse double click does).
  void DoubleClickRow(int gridRow);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Repaint();
  void ShowTabButtons();
  void LayOutColumns();

  AlertListView m_view;
  QTabBar* m_tabs = nullptr;
  CNoteListEx* m_grid = nullptr;
  QPushButton* m_btnManage = nullptr;
  QPushButton* m_btnRadar = nullptr;
  QPushButton* m_btnDelete = nullptr;
  QPushButton* m_btnClear = nullptr;
  QStackedLayout* m_tabButtons = nullptr;
  std::function<void()> m_openManage;
  std::function<void(const std::string&)> m_prompt;
  bool m_bSettingTab = false;
  std::pair<std::string, std::string> m_lastPair;
};
