// The borderless dialog base of the terminal's pop-up dialogs and its family
// of image buttons.
//
// CPublicDlg paints a flat background with a one-pixel border and an
// optional title, is moved by any free spot (and, when resizable, sized by
// 5 pixels along its edges) through the window system's own move and size,
// offers a close button (id 123), swallows Enter so that no field closes it,
// and shows its buttons' hover look and tips: a timer of the subclass calls
// OnTimer, which gives the keyboard focus to the button under the mouse; a
// focused button draws its active look.
//
// The buttons draw themselves through the canvas (DrawItem), so tests read
// their looks from a RecordingCanvas: CPublicRectButton (a flat coloured
// rectangle with a caption, looks by program and style), CPublicColorButton
// (a picture that brightens on hover), CPublicButton (a normal and a hover
// picture) and CPublicBkButton (a picture with a caption under it and a
// coloured hover box). Pictures are PNG files of the installation folder's
// "res/public/".
//
// A button's click reaches its dialog's OnCommand with the button's id.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <QAbstractButton>
#include <QDialog>
#include <QIcon>
#include <QLabel>
#include <QPointer>
#include <QTimer>

#include "canvas/canvas.h"
#include "controls/public_rules.h"
#include "foundation/window_message.h"

// "<installation folder>/res/public/<name>".
std::string PublicImage_Path(const std::string& name);
// Loads the picture `name` of res/public/ (premultiplied) and returns its
// size; with a factor other than 0 blue, green and red are multiplied by it.
// False for an empty name or a missing file: the image is then empty and
// the sizes untouched.
bool LoadPublicImage(const std::string& name, gdi::Image& image, int& width, int& height, double factor);

// The custom window icon "res/custom/custom.ico" of the installation folder
// when the custom branding is active; a null icon otherwise or when the file
// cannot be read (the window then keeps the program's icon).
QIcon UI_LoadCustomIcon(bool customBrandActive);

class CPublicButtonBase : public QAbstractButton {
 public:
  CPublicButtonBase(QWidget* parent, int id);

  int GetDlgCtrlID() const { return m_nID; }
  const std::string& GetTipText() const { return m_strTip; }
  void SetTipText(std::string tip) { m_strTip = std::move(tip); }
  // Marked down: the button draws its active look as if hovered.
  void SetDown(bool down);
  // A picture the parent paints behind its children (below the installation
  // folder, or absolute); empty: the button fills with its background colour.
  void SetBkImage(std::string path);
  void SetBkColor(gdi::COLORREF color);

  // The button's place after its parent was resized to `newParent`.
  void FollowParentSize(const gdi::RECT& newParent);
  const gdi::RECT& Placement() const { return m_rcPlace; }
  const gdi::RECT& ParentRect() const { return m_rcParent; }

  // Whether the button shows its active look now.
  virtual bool IsActiveLook() const;
  // The whole button in item coordinates.
  virtual void DrawItem(gdi::Canvas& canvas) = 0;

  QSize sizeHint() const override { return size(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  // Moves the button to (x, y) at that size (x -1: where it is now) and
  // records the parent's client rectangle.
  void MoveTo(int x, int y, int width, int height);
  // Its background: the background picture's part under the button, or the colour.
  void DrawBackground(gdi::Canvas& canvas);
  static void DrawPicture(gdi::Canvas& canvas, const gdi::Image& image, gdi::POINT at);
  gdi::RECT ItemRect() const { return gdi::RECT{0, 0, width(), height()}; }
  bool HasFocusLook() const;

  std::string m_strFontName = "微软雅黑";
  gdi::Image m_image1;  // normal picture
  gdi::Image m_image2;  // active picture
  std::string m_strImageName;
  std::string m_strImageName2;
  std::string m_strBkImage;
  gdi::COLORREF m_clrBk = 0;
  gdi::RECT m_rcPlace;
  gdi::RECT m_rcParent;
  bool m_bDown = false;
  std::string m_strTip;

 private:
  int m_nID = 0;
};

class CPublicRectButton : public CPublicButtonBase {
 public:
  explicit CPublicRectButton(QWidget* parent = nullptr, int id = 0,
                             ControlVariant variant = ControlVariant::Terminal);

  // Square corners, the style's colours (a style the program does not know
  // stays black), the caption on one line (horizontal 1) or stacked (0).
  void SetStyle(int style, int unused, gdi::COLORREF outer, const std::string& caption, int horizontal,
                int width, int height, int x, int y);
  // One line with that font size (tenths of a point).
  void SetStyleEx(int style, int unused, gdi::COLORREF outer, const std::string& caption, int unused2,
                  int width, int height, int fontSize, int x, int y);
  // The market replay program's setter: rounded 0 squares the corners, any
  // other value keeps them 4 x 4; font size in tenths of a point.
  void SetStyle(int style, int rounded, gdi::COLORREF outer, const std::string& caption, int horizontal,
                int width, int height, int fontSize, int x, int y);
  // Makes the caption font, works out where a stacked caption starts, places
  // the button and lets it show.
  void Place(int width, int height, int x, int y);

  void SetInactive(bool inactive) { m_bInactive = inactive; update(); }
  void SetForcedActive(bool forced) { m_bForcedActive = forced; update(); }
  bool IsPlaced() const { return m_bPlaced; }
  const PublicImageState& State() const { return m_state; }
  gdi::POINT CaptionOffset() const { return m_ptCaption; }
  const gdi::Font& CaptionFont() const { return m_font; }
  // How Place measures a character of the caption font (default: the window's font metrics).
  void SetTextMeasurer(std::function<gdi::SIZE(const gdi::Font&, std::string_view)> measure) {
    m_measure = std::move(measure);
  }

  bool IsActiveLook() const override;
  void DrawItem(gdi::Canvas& canvas) override;
  // Until it is styled the button refuses to show; a show asked for before
  // happens when it is placed.
  void setVisible(bool visible) override;

 private:
  void Restyle(int style, RectStyleSetter setter, int rounded, gdi::COLORREF outer, const std::string& caption,
               int horizontal, int fontSize);

  ControlVariant m_variant;
  PublicImageState m_state;
  gdi::Font m_font;
  gdi::POINT m_ptCaption;
  bool m_bInactive = false;
  bool m_bForcedActive = false;
  bool m_bPlaced = false;
  bool m_bShowAsked = false;
  std::function<gdi::SIZE(const gdi::Font&, std::string_view)> m_measure;
};

class CPublicColorButton : public CPublicButtonBase {
 public:
  explicit CPublicColorButton(QWidget* parent = nullptr, int id = 0);
  // The picture at 94 % brightness idle, as it is when active; the button
  // takes the picture's size at (x, y) (-1: where it is).
  void SetImage(const std::string& name, gdi::COLORREF background, int x, int y);
  void SetNoHover(bool noHover) { m_bNoHover = noHover; update(); }
  bool IsActiveLook() const override;
  void DrawItem(gdi::Canvas& canvas) override;
  const gdi::Image& IdleImage() const { return m_image1; }

 private:
  void LoadAndPlace(int x, int y);
  int m_nPicWidth = 0;
  int m_nPicHeight = 0;
  gdi::POINT m_ptPicture;
  bool m_bNoHover = false;
};

class CPublicButton : public CPublicButtonBase {
 public:
  explicit CPublicButton(QWidget* parent = nullptr, int id = 0);
  // A normal and a hover picture; the button takes the size of the last
  // picture loaded and keeps its place only when both x and y are -1.
  void SetImage(const std::string& normal, const std::string& hover, gdi::COLORREF background, int x, int y);
  void DrawItem(gdi::Canvas& canvas) override;

 private:
  void LoadAndPlace(int x, int y);
};

class CPublicBkButton : public CPublicButtonBase {
 public:
  explicit CPublicBkButton(QWidget* parent = nullptr, int id = 0);
  // The picture centred above an optional 8-point caption in a button of
  // that size at (x, y).
  void SetImage(const std::string& name, gdi::COLORREF background, int width, int height,
                const std::string& caption, int unused, int x, int y);
  // Fill and outline of the active look (outline kNoColor: none).
  void SetActiveColors(gdi::COLORREF fill, gdi::COLORREF border) {
    m_clrActiveFill = fill;
    m_clrActiveBorder = border;
    update();
  }
  void SetNoHover(bool noHover) { m_bNoHover = noHover; update(); }
  bool IsActiveLook() const override;
  void DrawItem(gdi::Canvas& canvas) override;
  gdi::POINT PictureOffset() const { return m_ptPicture; }

 private:
  void LoadAndPlace(int x, int y, int width, int height);
  int m_nPicWidth = 0;
  int m_nPicHeight = 0;
  gdi::POINT m_ptPicture;
  gdi::COLORREF m_clrActiveFill = gdi::RGB(0, 0, 0);
  gdi::COLORREF m_clrActiveBorder = kNoColor;
  bool m_bNoHover = false;
  int m_nCaptionFontSize = 80;
  int m_nCaptionHeight = 0;
  std::string m_strCaption;
  gdi::Font m_captionFont;
};

// The tip shown beside a hovered button: at most 200 pixels wide, after
// 500 ms of hover, for 10 seconds.
class PublicTip : public QLabel {
 public:
  PublicTip();
};

class CPublicDlg : public QDialog {
 public:
  // The parent is not used: the dialogs are top-level windows.
  explicit CPublicDlg(int templateId = 0, QWidget* parent = nullptr);
  ~CPublicDlg() override;

  // Called once before the dialog first shows (subclasses call the base).
  virtual bool OnInitDialog();
  // The close button (id 123) at the top right, its picture chosen by the
  // background colour.
  void CreateCloseButton();
  CPublicBkButton* CloseButton() const { return m_pCloseButton; }
  // A second button of the title strip that follows the size like the close button.
  void SetTitleButton(CPublicButtonBase* button) { m_pTitleButton = button; }

  void SetTitle(std::string title) { m_strTitle = std::move(title); update(); }
  const std::string& Title() const { return m_strTitle; }
  void SetResizable(bool resizable) { m_bResizable = resizable; }
  void SetMouseSizing(bool sizing) { m_bMouseSizing = sizing; }
  void SetBkColor(gdi::COLORREF color) { m_clrBk = color; update(); }
  gdi::COLORREF BkColor() const { return m_clrBk; }
  void SetBorderColor(gdi::COLORREF color) { m_clrBorder = color; update(); }
  // Width and height of one CJK character in the 10-point font.
  gdi::SIZE CharSize() const { return m_szChar; }
  const gdi::Font& Font10() const { return m_font10; }
  const gdi::Font& Font9() const { return m_font9; }

  void DrawBackground(gdi::Canvas& canvas);
  // The hover check, run by every timer of the dialog: the button under the
  // mouse gets the focus (its active look) and its tip.
  void OnTimer();
  void HoverCheck(QWidget* under);
  // A button's click (123 closes, 124 minimises).
  virtual void OnCommand(int id);

  PublicTip* Tip() const { return m_pTip.get(); }
  static CPublicButtonBase* HoveredButton();

 protected:
  // Runs first at every press on a free spot or an edge; empty here.
  virtual void OnNcLButtonDownHook(HitZone zone);
  // Messages of the window bus to this dialog (2237 after a double-click on
  // the title strip); 0 here.
  virtual std::intptr_t OnMessage(const WindowMessage& message);
  // Hands the move or size to the window system; false when it cannot,
  // and the dialog then follows the mouse itself.
  virtual bool StartSystemDrag(HitZone zone);

  void setVisible(bool visible) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void timerEvent(QTimerEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

  QPointer<CPublicBkButton> m_pCloseButton;
  QPointer<CPublicButtonBase> m_pTitleButton;
  bool m_bResizable = false;
  bool m_bMouseSizing = true;
  gdi::COLORREF m_clrBk = gdi::RGB(245, 245, 245);
  gdi::COLORREF m_clrBorder = gdi::RGB(217, 217, 217);
  std::string m_strTitle;
  gdi::Font m_font10;
  gdi::Font m_font9;
  gdi::SIZE m_szChar;

 private:
  void ShowTipFor(CPublicButtonBase* button);
  void HideTip();

  std::unique_ptr<PublicTip> m_pTip;
  QTimer m_tipDelay;
  QTimer m_tipPop;
  QPointer<CPublicButtonBase> m_pTipButton;
  bool m_bInitDone = false;
  // A move or size the dialog follows itself (no window-system move).
  bool m_bDragging = false;
  HitZone m_dragZone = HitZone::Caption;
  QPoint m_dragStart;
  QRect m_dragGeometry;
};
