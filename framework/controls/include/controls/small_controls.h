// Seven small controls, each with one job:
// - CReEdit: a price or volume field that takes digits and one decimal point
//   (typed, pasted or dropped alike) and the editing keys, nothing else;
// - CMFCTabCtrlEx: a tab control that relays its menu commands (1-30) and
//   its lists' click notices (15001 with 8-11) to its parent;
// - CStaticEx_2: a label of its own colours, size and alignment that
//   repaints only when its text changes;
// - CHyperLink: a link label with a hover colour and the hand cursor; it
//   opens web addresses (http and https only) through an opener and calls
//   its click function on every click;
// - CListCtrl2: a report list filled from vectors of texts that remembers
//   the clicked row (the operation list's base);
// - CMyListBox: a list box that swaps, selects all, and gets and sets its
//   whole content;
// - CMyTreeCtrl: a tree that keeps its selection visible without the focus
//   (white on blue) and finds items by text.
// Notices travel on the window bus (ui/window_bus.h); a notice's
// second number (the command id of 15001 / 7) is its payload, an intptr_t.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QTreeWidget>

#include "canvas/canvas.h"
#include "controls/public_rules.h"
#include "ui/report_list.h"

class CReEdit : public QLineEdit {
 public:
  explicit CReEdit(QWidget* parent = nullptr);

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  std::string m_strLastText;  // the text before the change being checked
  friend class ReEditValidator;
};

class CMFCTabCtrlEx : public QTabWidget {
 public:
  explicit CMFCTabCtrlEx(QWidget* parent = nullptr);
  ~CMFCTabCtrlEx() override;
  // A command of the control's own menus: 1 to 30 go to the parent as
  // 15001 / 7 with the command id.
  void OnCommand(int id);
};

class CStaticEx_2 : public QWidget {
 public:
  explicit CStaticEx_2(QWidget* parent = nullptr);
  // Owners call it first: text, DT_ alignment, point size (tenths),
  // text and background colour.
  void SetStyle(const std::string& text, unsigned alignment, int fontSize, gdi::COLORREF textColor,
                gdi::COLORREF background);
  // Repaints only for a different text.
  void SetText(const std::string& text);
  // The dialog library's setter: text and colour change together, and only
  // for a different text.
  void SetTextAndColor(const std::string& text, gdi::COLORREF textColor);
  const std::string& GetText() const { return m_strText; }
  gdi::COLORREF TextColor() const { return m_clrText; }
  void DrawItem(gdi::Canvas& canvas);

 protected:
  // Asks for a repaint (without erasing).
  virtual void Invalidate();
  void paintEvent(QPaintEvent* event) override;

 private:
  std::string m_strText;
  int m_nFontSize = 90;
  unsigned m_nAlign = gdi::DT_LEFT;
  gdi::COLORREF m_clrText = 0;
  gdi::COLORREF m_clrBk = gdi::RGB(255, 255, 255);
  gdi::Font m_font;
};

class CHyperLink : public QWidget {
 public:
  // Opens an address; the result is above 32 when it started (below: the
  // failure's code).
  using Opener = std::function<int(const std::string& address)>;

  explicit CHyperLink(QWidget* parent = nullptr);

  void SetWindowText(const std::string& text);
  const std::string& GetWindowText() const { return m_strText; }
  void SetAddress(const std::string& address) { m_strAddress = address; }
  const std::string& GetAddress() const { return m_strAddress; }
  void SetColors(gdi::COLORREF hover, gdi::COLORREF normal, gdi::COLORREF background);
  void SetNoHand(bool noHand) { m_bNoHand = noHand; }
  void SetLinkFont(const gdi::Font& font);
  // The width becomes the text's width + 5; left, top and height stay.
  void PositionWindow();
  void SetClickFunc(std::function<void()> function) { m_clickFunc = std::move(function); }
  // The desktop's opener by default.
  void SetOpener(Opener opener) { m_opener = std::move(opener); }
  bool IsHovering() const { return m_bHover; }

  // A click: the address (the text when none is set) is opened, then the click function runs.
  void OnClick();
  // Opens the address when it is a web address; a failure is told to the user.
  void OpenAddress();
  void DrawItem(gdi::Canvas& canvas);

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void UpdateCursor();

  std::string m_strText;
  std::string m_strAddress;
  gdi::COLORREF m_clrHover = gdi::RGB(44, 135, 200);
  gdi::COLORREF m_clrNormal = gdi::RGB(250, 250, 165);
  gdi::COLORREF m_clrBk = gdi::RGB(34, 34, 34);  // kNoColor: no fill
  bool m_bHover = false;
  bool m_bNoHand = false;
  std::function<void()> m_clickFunc;
  gdi::Font m_font;
  Opener m_opener;
};

class CListCtrl2 : public CReportList {
 public:
  explicit CListCtrl2(QWidget* parent = nullptr);

  // Owners fill these before InitColumns: titles, widths (pixels) and the
  // column format (0 left, 1 right, 2 centre).
  std::vector<std::string> m_vecTitles;
  std::vector<int> m_vecWidths;
  int m_nFormat = 0;

  void InitColumns();
  // Replaces the rows in order; an empty vector keeps the rows shown.
  int SetRows(const std::vector<Row>& rows);
  void InsertTopRow(const Row& row);

 private:
  Qt::Alignment Alignment() const;
};

class CMyListBox : public QListWidget {
 public:
  explicit CMyListBox(QWidget* parent = nullptr);
  // Items a and b change places and b becomes the selection; nothing with
  // more than one item selected or an index outside the list.
  void SwapItems(int a, int b);
  void GetAllItems(std::vector<std::string>& items) const;
  void SetAllItems(const std::vector<std::string>& items);
  void SelectAll();
};

class CMyTreeCtrl : public QTreeWidget {
 public:
  explicit CMyTreeCtrl(QWidget* parent = nullptr);
  // Depth first from `start` along its siblings, children before the next
  // sibling; the first item with exactly that text, or nullptr.
  QTreeWidgetItem* FindItem(QTreeWidgetItem* start, const std::string& text) const;
};
