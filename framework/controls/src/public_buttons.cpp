/*
 * Draws and places the dialogs' picture and colour buttons. A setter stores the look, works out
 * font, pictures and offsets, and ends in MoveTo, which sets the geometry and records the button's
 * and the parent's rectangles for later parent resizes. Painting goes from paintEvent through a
 * canvas to the class's DrawItem, which asks IsActiveLook whether to show the idle or the active
 * look. Focus counts as active, and the dialog's hover check hands focus out. A click reaches the
 * parent dialog's OnCommand with the button's id.
 */
#include <QPaintEvent>
#include <QPainter>

#include "controls/public_dlg.h"
#include "canvas/qt_canvas.h"
#include "foundation/install.h"
#include "ui/public_define.h"

std::string PublicImage_Path(const std::string& name) { return File_GetInstallDir() + "res/public/" + name; }

// On failure the image is emptied but width and height keep what the caller put in, so a caller
// can pass in a fallback size. A factor of 0 leaves the pixels as loaded.
bool LoadPublicImage(const std::string& name, gdi::Image& image, int& width, int& height, double factor) {
  gdi::Image loaded;
  if (name.empty() || !gdi::LoadImageFile(PublicImage_Path(name), loaded)) {
    image = gdi::Image();  // nothing is drawn for a missing picture
    return false;
  }
  PublicImage_Scale(loaded, factor);
  image = std::move(loaded);
  width = image.width();
  height = image.height();
  return true;
}

// Qt does not make an icon null because its file is missing, so the list of sizes tells whether a
// picture was really read.
QIcon UI_LoadCustomIcon(bool customBrandActive) {
  if (!customBrandActive) return {};
  const QString path = QString::fromStdString(File_GetInstallDir() + "res/custom/custom.ico");
  QIcon icon(path);
  if (icon.availableSizes().isEmpty()) return {};
  return icon;
}

// --- CPublicButtonBase ---

CPublicButtonBase::CPublicButtonBase(QWidget* parent, int id) : QAbstractButton(parent), m_nID(id) {
  setFocusPolicy(Qt::StrongFocus);
  // Qt does not erase the area before painting, so each DrawItem has to lay down its own
  // background first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  connect(this, &QAbstractButton::clicked, this, [this] {
    // The parent is looked up at click time; under a parent that is not a CPublicDlg the click
    // sends no command.
    if (auto* dlg = dynamic_cast<CPublicDlg*>(parentWidget())) dlg->OnCommand(m_nID);
  });
}

// This flag is separate from Qt's own isDown(): it holds the active look without a press until it
// is set back.
void CPublicButtonBase::SetDown(bool down) {
  m_bDown = down;
  update();
}

void CPublicButtonBase::SetBkImage(std::string path) {
  m_strBkImage = std::move(path);
  update();
}

void CPublicButtonBase::SetBkColor(gdi::COLORREF color) {
  m_clrBk = color;
  update();
}

bool CPublicButtonBase::HasFocusLook() const {
  // The focus inside the dialog counts even while another window is active:
  // the hover check hands it out without activating the dialog.
  return hasFocus() || (window() != nullptr && window()->focusWidget() == this);
}

bool CPublicButtonBase::IsActiveLook() const {
  return PublicButton_IsActive(isDown(), HasFocusLook(), m_bDown, false);
}

void CPublicButtonBase::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  gdi::QtCanvas canvas(painter);
  DrawItem(canvas);
}

void CPublicButtonBase::focusInEvent(QFocusEvent* event) {
  QAbstractButton::focusInEvent(event);
  update();
}

void CPublicButtonBase::focusOutEvent(QFocusEvent* event) {
  QAbstractButton::focusOutEvent(event);
  update();
}

// An x of -1 keeps the present position, and y is then ignored too: MoveTo(-1, 30, w, h) changes
// the size alone. The recorded rectangles are the base for FollowParentSize, so the parent needs
// its proper size by the time of this call.
void CPublicButtonBase::MoveTo(int x, int y, int width, int height) {
  if (x == -1) {
    x = pos().x();
    y = pos().y();
  }
  setGeometry(x, y, width, height);
  m_rcPlace = gdi::RectXYWH(x, y, width, height);
  if (const QWidget* parent = parentWidget()) m_rcParent = gdi::RECT{0, 0, parent->width(), parent->height()};
  update();
}

// Each resize starts from the place and parent size left by the previous one, so both are replaced
// together; a stale parent size would apply the same shift twice.
void CPublicButtonBase::FollowParentSize(const gdi::RECT& newParent) {
  m_rcPlace = PublicButton_FollowParentSize(m_rcPlace, m_rcParent, newParent);
  m_rcParent = newParent;
  setGeometry(m_rcPlace.left, m_rcPlace.top, m_rcPlace.Width(), m_rcPlace.Height());
}

void CPublicButtonBase::DrawBackground(gdi::Canvas& canvas) {
  const gdi::RECT item = ItemRect();
  gdi::Image picture;
  // The emptiness test has to come first, since front() on an empty string is undefined. A path
  // with a leading slash is used as it is, others are taken from the install directory.
  if (m_strBkImage.empty() ||
      !gdi::LoadImageFile(m_strBkImage.front() == '/' ? m_strBkImage : File_GetInstallDir() + m_strBkImage,
                          picture)) {
    canvas.FillSolidRect(item, m_clrBk);
    return;
  }
  const int saved = canvas.SaveDC();
  canvas.IntersectClipRect(item);
  // The picture is laid out from the parent's origin, so the button shows the part that lies
  // behind it: at position (30, 12) its top left corner shows picture point (30, 12).
  canvas.DrawImage(picture, -pos().x(), -pos().y());
  canvas.RestoreDC(saved);
}

void CPublicButtonBase::DrawPicture(gdi::Canvas& canvas, const gdi::Image& image, gdi::POINT at) {
  if (!image.isNull()) canvas.DrawImage(image, at.x, at.y);
}

// --- CPublicRectButton ---

CPublicRectButton::CPublicRectButton(QWidget* parent, int id, ControlVariant variant)
    : CPublicButtonBase(parent, id), m_variant(variant) {
  QWidget::setVisible(false);  // hidden until styled, whatever its parent does
}

void CPublicRectButton::Restyle(int style, RectStyleSetter setter, int rounded, gdi::COLORREF outer,
                                const std::string& caption, int horizontal, int fontSize) {
  // A fresh state drops whatever an earlier style set. If the variant does not know the style
  // number, the state's default colours stay.
  m_state = PublicImageState{};
  m_state.caption = caption;
  m_state.outerColor = outer;
  m_state.horizontal = horizontal;
  m_state.rounded = rounded;
  m_state.fontSize = fontSize;
  PublicRect_ApplyStyle(m_state, m_variant, setter, style);
}

void CPublicRectButton::SetStyle(int style, int, gdi::COLORREF outer, const std::string& caption, int horizontal,
                                 int width, int height, int x, int y) {
  Restyle(style, RectStyleSetter::SetStyle, 0, outer, caption, horizontal, 100);
  Place(width, height, x, y);
}

// Stacked captions are not available here: horizontal is fixed at 1 and the argument after the
// caption is ignored, as is the second one.
void CPublicRectButton::SetStyleEx(int style, int, gdi::COLORREF outer, const std::string& caption, int, int width,
                                   int height, int fontSize, int x, int y) {
  Restyle(style, RectStyleSetter::SetStyleEx, 0, outer, caption, 1, fontSize);
  Place(width, height, x, y);
}

void CPublicRectButton::SetStyle(int style, int rounded, gdi::COLORREF outer, const std::string& caption,
                                 int horizontal, int width, int height, int fontSize, int x, int y) {
  Restyle(style, RectStyleSetter::SetStyle, rounded, outer, caption, horizontal, fontSize);
  Place(width, height, x, y);
}

// Restyle must have run before, because the font size, caption and direction are read from
// m_state. The font in turn comes before the measuring of a stacked caption.
void CPublicRectButton::Place(int width, int height, int x, int y) {
  m_font = gdi::Font::Point(m_state.fontSize, m_strFontName, logicalDpiY());
  m_ptCaption = gdi::POINT{0, 0};
  if (m_state.horizontal == 0) {
    const gdi::SIZE ch = m_measure ? m_measure(m_font, "鸟") : UI_GetTextExtent("鸟", m_font, this);
    m_ptCaption.y = PublicRect_StackedOffsetY(height, m_state.caption, ch.cy);
  }
  MoveTo(x, y, width, height);
  m_bPlaced = true;
  // Carries out a show that setVisible put off while the button had no place yet.
  if (m_bShowAsked) QWidget::setVisible(true);
}

void CPublicRectButton::setVisible(bool visible) {
  if (visible && !m_bPlaced) {
    m_bShowAsked = true;
    return;
  }
  // A hide also cancels a remembered show; otherwise the next Place would bring the button back.
  if (!visible) m_bShowAsked = false;
  CPublicButtonBase::setVisible(visible);
}

bool CPublicRectButton::IsActiveLook() const {
  // The forced look wins even over m_bInactive, which otherwise blocks press, focus and down flag
  // alike.
  if (m_bForcedActive) return true;
  return PublicButton_IsActive(isDown(), HasFocusLook(), m_bDown, m_bInactive);
}

void CPublicRectButton::DrawItem(gdi::Canvas& canvas) {
  // A switched-off button looks it: grey, never in its active look.
  if (!isEnabled()) {
    PublicRect_Draw(canvas, PublicRect_DisabledLook(m_state), ItemRect(), false, m_bPlaced, m_font, m_ptCaption);
    return;
  }
  PublicRect_Draw(canvas, m_state, ItemRect(), IsActiveLook(), m_bPlaced, m_font, m_ptCaption);
}

// --- CPublicColorButton ---

CPublicColorButton::CPublicColorButton(QWidget* parent, int id) : CPublicButtonBase(parent, id) {}

void CPublicColorButton::SetImage(const std::string& name, gdi::COLORREF background, int x, int y) {
  m_strImageName = name;
  m_clrBk = background;
  LoadAndPlace(x, y);
}

// One picture file serves both looks: the idle copy is darkened, so a channel of 255 becomes 239,
// and the active copy stays as loaded.
void CPublicColorButton::LoadAndPlace(int x, int y) {
  LoadPublicImage(m_strImageName, m_image1, m_nPicWidth, m_nPicHeight, 0.94);
  LoadPublicImage(m_strImageName, m_image2, m_nPicWidth, m_nPicHeight, 0);
  m_ptPicture = gdi::POINT{0, 0};
  MoveTo(x, y, m_nPicWidth > 0 ? m_nPicWidth : width(), m_nPicHeight > 0 ? m_nPicHeight : height());
}

bool CPublicColorButton::IsActiveLook() const {
  return PublicButton_IsActive(isDown(), HasFocusLook(), m_bDown, m_bNoHover);
}

void CPublicColorButton::DrawItem(gdi::Canvas& canvas) {
  DrawBackground(canvas);
  DrawPicture(canvas, IsActiveLook() ? m_image2 : m_image1, m_ptPicture);
}

// --- CPublicButton ---

CPublicButton::CPublicButton(QWidget* parent, int id) : CPublicButtonBase(parent, id) {}

void CPublicButton::SetImage(const std::string& normal, const std::string& hover, gdi::COLORREF background, int x,
                             int y) {
  m_strImageName = normal;
  m_strImageName2 = hover;
  m_clrBk = background;
  LoadAndPlace(x, y);
}

void CPublicButton::LoadAndPlace(int x, int y) {
  int w = width();
  int h = height();
  // Both loads write the same size variables, so the hover picture decides the size when both
  // succeed, and the present size stays when both fail.
  LoadPublicImage(m_strImageName, m_image1, w, h, 0);
  LoadPublicImage(m_strImageName2, m_image2, w, h, 0);
  if (x == -1 && y == -1) {
    MoveTo(-1, -1, w, h);
  } else {
    // A single -1 becomes 0, because MoveTo would read an x of -1 as keeping both coordinates:
    // (-1, 30) places the button at (0, 30).
    MoveTo(x == -1 ? 0 : x, y == -1 ? 0 : y, w, h);
  }
}

void CPublicButton::DrawItem(gdi::Canvas& canvas) {
  DrawBackground(canvas);
  DrawPicture(canvas, IsActiveLook() ? m_image2 : m_image1, gdi::POINT{0, 0});
}

// --- CPublicBkButton ---

CPublicBkButton::CPublicBkButton(QWidget* parent, int id) : CPublicButtonBase(parent, id) {}

void CPublicBkButton::SetImage(const std::string& name, gdi::COLORREF background, int width, int height,
                               const std::string& caption, int, int x, int y) {
  m_strImageName = name;
  m_clrBk = background;
  m_strCaption = caption;
  m_nCaptionFontSize = 80;
  LoadAndPlace(x, y, width, height);
}

void CPublicBkButton::LoadAndPlace(int x, int y, int width, int height) {
  m_nCaptionHeight = 0;
  if (!m_strCaption.empty()) {
    m_captionFont = gdi::Font::Point(m_nCaptionFontSize, m_strFontName, logicalDpiY());
    // Measured before the picture offset, which centres the picture in the space above the caption
    // band. Without a caption the band is 0 high.
    m_nCaptionHeight = UI_GetTextExtent("鸟", m_captionFont, this).cy + 1;
  }
  LoadPublicImage(m_strImageName, m_image1, m_nPicWidth, m_nPicHeight, 0);
  m_ptPicture = PublicBk_PictureOffset(width, height, m_nCaptionHeight, m_nPicWidth, m_nPicHeight);
  MoveTo(x, y, width, height);
}

bool CPublicBkButton::IsActiveLook() const {
  return PublicButton_IsActive(isDown(), HasFocusLook(), m_bDown, m_bNoHover);
}

void CPublicBkButton::DrawItem(gdi::Canvas& canvas) {
  const gdi::RECT item = ItemRect();
  if (IsActiveLook()) {
    canvas.FillSolidRect(item, m_clrActiveFill);
    if (m_clrActiveBorder != kNoColor) {
      const gdi::Pen old = canvas.SelectPen(gdi::Pen::Solid(m_clrActiveBorder));
      // The null brush keeps the outline from painting over the fill just made.
      const gdi::Brush oldBrush = canvas.SelectBrush(gdi::Brush::Null());
      canvas.Rectangle(item);
      canvas.SelectPen(old);
      canvas.SelectBrush(oldBrush);
    }
  } else {
    DrawBackground(canvas);
  }
  DrawPicture(canvas, m_image1, m_ptPicture);
  if (!m_strCaption.empty()) {
    const gdi::Font old = canvas.SelectFont(m_captionFont);
    canvas.SetBkMode(gdi::TRANSPARENT);
    canvas.SetTextColor(gdi::RGB(100, 100, 100));
    const gdi::RECT band{item.left, item.bottom - m_nCaptionHeight, item.right, item.bottom};
    canvas.DrawText(m_strCaption, band, gdi::DT_CENTER | gdi::DT_VCENTER | gdi::DT_SINGLELINE);
    canvas.SelectFont(old);
  }
}
