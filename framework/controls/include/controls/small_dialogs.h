// Three small dialogs other windows build on:
// - CInputTextDlg: the modal input of a chart text remark: the text, its
//   font and colour (the font chooser opens with the chart's text colour)
//   and whether it gets a border;
// - CInterfaceDlg: the process-wide popup panel with one picture button per
//   entry (the cycle buttons of 5, 10, 15 and 30 seconds: 4005-4008); a
//   click activates the parent and posts it 15000 with the entry;
// - CEdgeDlg: the 2-pixel bar that follows the mouse across its owner while
//   a divider is dragged.
// Entry pictures are "res/bitmap/<entry>.png" of the installation folder.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <QDialog>
#include <QPointer>

#include "canvas/canvas.h"

class QCheckBox;
class QPlainTextEdit;
class QPushButton;

class CInputTextDlg : public QDialog {
 public:
  explicit CInputTextDlg(QWidget* parent = nullptr);

  int DoModal() { return exec(); }
  bool OnInitDialog();
  void OnFont();
  void OnOK();

  gdi::Font m_logFont;          // face "宋体", height 0 (the default size) until chosen
  std::string m_strText;        // set by 确定
  gdi::COLORREF m_clrText = 0;  // the chart's text colour until chosen
  bool m_bBorder = false;       // set by 确定

  QPlainTextEdit* TextEdit() const { return m_pEdit; }
  QCheckBox* BorderCheck() const { return m_pBorder; }
  QPushButton* FontButton() const { return m_pFont; }
  QPushButton* OkButton() const { return m_pOk; }
  QPushButton* CancelButton() const { return m_pCancel; }

 private:
  void ShowChosenFont();

  QPlainTextEdit* m_pEdit = nullptr;   // 1042
  QPushButton* m_pFont = nullptr;      // 1043 "字体"
  QPushButton* m_pOk = nullptr;        // 1 "确定"
  QPushButton* m_pCancel = nullptr;    // 2 "取消"
  QCheckBox* m_pBorder = nullptr;      // 1044 "加边框"
};

class CInterfaceDlg : public QDialog {
 public:
  // The process-wide panel: made on first use, later calls replace its
  // entries (and parent, when one is given). Without a parent the panel
  // reports to the main window.
  static CInterfaceDlg& Instance(std::vector<int> values, QWidget* parent);
  // The panel when it exists.
  static CInterfaceDlg* Existing();

  // Creates the buttons once (the window of the panel is made once).
  bool Create();
  bool OnInitDialog();
  void OnButton(int id);
  // The panel at (mouse x - 30, mouse y + 30), 63 x 230.
  void MoveToCursor();
  // Shows the panel without taking the activation.
  void ShowNoActivate();

  int m_nCount = 0;
  std::vector<QPushButton*> m_vecButtons;  // owned by the panel
  std::vector<int> m_vecValues;
  std::map<int, int> m_mapIdToValue;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  CInterfaceDlg(std::vector<int> values, QWidget* parent);
  QWidget* Target() const;

  QPointer<QWidget> m_pParent;
  bool m_bCreated = false;
};

class CEdgeDlg : public QDialog {
 public:
  // The owner is the window whose divider is dragged.
  explicit CEdgeDlg(QWidget* owner);
  // Shows the bar across the owner at the mouse's y, 2 pixels high, or hides it.
  void ShowBar(bool show);

 protected:
  void paintEvent(QPaintEvent* event) override;
};
