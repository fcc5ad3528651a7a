// The decisions behind the borderless dialog base, its image buttons, the
// small controls and the small dialogs, in plain C++ (no Qt): the looks of
// the rectangular buttons per program, the hit zones of a borderless
// dialog, how its title buttons follow a new size, what a number field
// lets in, which link addresses open, and the geometry of the cycle button
// panel and the drag-line bar. The widgets (public_dlg.h,
// small_controls.h, small_dialogs.h) only show and forward.
#pragma once

#include <string>
#include <string_view>

#include "canvas/canvas.h"

// Which program the controls run in. A few looks and behaviours differ by
// program: the rectangular button's style tables, the dark tab strip of the
// dialog library, the pane edge's modes and limits. The dialog library runs
// inside other programs, so it names its variant itself when it makes a
// control.
enum class ControlVariant {
  Terminal,           // dedizirez and every program not listed
  StrategyGenerator,  // stratforge
  DialogKit,          // dialogkit
  Replay,             // tickreel
  StrategyEditor,     // scriptstudio (buttons as the terminal's)
  Evaluation,         // scorecard (buttons as the terminal's)
  Optimiser,          // paramtuner (buttons as the terminal's)
};

// The variant of a program by its name ("tickreel", "stratforge_Sp", a path).
ControlVariant ControlVariantOfProgram(std::string_view programName);

// "No colour" (-1) in the colour fields of the button looks.
inline constexpr gdi::COLORREF kNoColor = 0xFFFFFFFFu;

// The look of a rectangular button.
struct PublicImageState {
  gdi::COLORREF normalColor = gdi::RGB(0, 0, 0);
  gdi::COLORREF activeColor = gdi::RGB(0, 0, 0);
  gdi::COLORREF normalBorder = kNoColor;  // kNoColor: the normal colour
  gdi::COLORREF activeBorder = kNoColor;  // kNoColor: the active colour
  gdi::COLORREF outerColor = 0;           // behind the shape
  int rounded = 1;                        // 0: square corners
  int cornerWidth = 4;
  int cornerHeight = 4;
  std::string caption;
  gdi::COLORREF textColor = 0;
  int fontSize = 100;  // tenths of a point
  int horizontal = 1;  // 0: one character per line
};

// Which setter gives the style: the programs know different styles in each.
enum class RectStyleSetter { SetStyle, SetStyleEx };

// Sets the colours of `style` as that program's setter knows them; false
// (the colours untouched, black by default) for a style it does not know.
bool PublicRect_ApplyStyle(PublicImageState& state, ControlVariant variant, RectStyleSetter setter,
                           int style);

struct RectButtonColors {
  gdi::COLORREF fill = 0;
  gdi::COLORREF outline = 0;
  gdi::COLORREF text = 0;
};
// Fill, outline and caption colour: the active or normal colours once the
// button is placed; white, light grey and grey before that.
RectButtonColors PublicRect_Colors(const PublicImageState& state, bool active, bool placed);
// The look of a switched-off button of `state`: a grey fill without border
// and a light caption, whatever its style's colours.
PublicImageState PublicRect_DisabledLook(const PublicImageState& state);

// Characters of a caption, its CR-LF pairs (and lone line ends) not counted.
int PublicRect_CaptionLength(std::string_view caption);
// Top of a stacked caption in a button `height` high with characters
// `charHeight` high: (height - characters * charHeight) / 2.
int PublicRect_StackedOffsetY(int height, std::string_view caption, int charHeight);
// The caption one character per line (line ends of the caller dropped first).
std::string PublicRect_StackedText(std::string_view caption);

// The whole rectangular button into `item`: outer colour, the rounded
// rectangle, the caption (centred on one line, or stacked from `offset`).
void PublicRect_Draw(gdi::Canvas& canvas, const PublicImageState& state, const gdi::RECT& item, bool active,
                     bool placed, const gdi::Font& font, gdi::POINT offset);

// A button draws its active look when pressed, focused or marked down,
// unless it is told not to show hover.
bool PublicButton_IsActive(bool pressed, bool focused, bool down, bool noHover);

// Where the picture sits in a picture-with-caption button:
// ((width - picture width) / 2, (height - caption height - picture height) / 2).
gdi::POINT PublicBk_PictureOffset(int width, int height, int captionHeight, int pictureWidth,
                                  int pictureHeight);

// Multiplies blue, green and red of every pixel by `factor`, truncated
// (0: unchanged). The pixels stay premultiplied.
void PublicImage_Scale(gdi::Image& image, double factor);

// Where a title button goes when its dialog changes size: kept glued to the
// right edge when it was at most 49 pixels from it, else moved in proportion;
// moved down in proportion when its top was more than 49 pixels down, else
// kept. The size stays.
gdi::RECT PublicButton_FollowParentSize(const gdi::RECT& placement, const gdi::RECT& oldParent,
                                        const gdi::RECT& newParent);

// Zones of a borderless dialog under the mouse.
enum class HitZone { Caption, Left, Right, Top, TopLeft, TopRight, Bottom, BottomLeft, BottomRight };
// Width of the sizing band along the edges.
inline constexpr int kSizingBand = 5;
// With `resizable`, 5 pixels at the corners and along the edges size the
// dialog; everything else (and everything when not resizable) moves it.
HitZone PublicDlg_HitZone(gdi::SIZE window, gdi::POINT at, bool resizable);
// The sizing-edge code of a zone (left 1, right 2, top 3, top-left 4,
// top-right 5, bottom 6, bottom-left 7, bottom-right 8; caption 0).
int PublicDlg_SizingCode(HitZone zone);
enum class SizeCursor { Arrow, WestEast, NorthSouth, NorthWestSouthEast, NorthEastSouthWest };
SizeCursor PublicDlg_Cursor(HitZone zone);
// The window rectangle after the mouse moved by `delta` since the press in
// `zone`, the window `start` then; a sized window keeps at least `minimum`.
gdi::RECT PublicDlg_DragGeometry(HitZone zone, const gdi::RECT& start, gdi::POINT delta, gdi::SIZE minimum);

// Double-clicks this high at the top of a dialog count as on its title.
inline constexpr int kTitleStripHeight = 25;

// The close button: 40 x 28 at the client's right - 41, top + 1.
gdi::RECT PublicDlg_CloseButtonRect(const gdi::RECT& client);
// Background of a dialog: the client filled and framed with a one-pixel
// border; the title (when not empty) black at (9, 6), one character cell
// (`charSize`) per character, vertically centred on one line.
void PublicDlg_DrawBackground(gdi::Canvas& canvas, const gdi::RECT& client, gdi::COLORREF background,
                              gdi::COLORREF border, std::string_view title, const gdi::Font& font,
                              gdi::SIZE charSize);

// --- number field ---
enum class EditKey { Digit, Backspace, Delete, Left, Right, Up, Down, DecimalPoint, Other };
// Whether a key press reaches a price or volume field holding `text`:
// Backspace, Delete and the arrows always; digits without Ctrl; the decimal
// point without Ctrl into a non-empty field without one; nothing else.
bool ReEdit_KeyPasses(EditKey key, bool ctrl, std::string_view text);
// Whether a change of the field from `before` to `after` (typing, pasting,
// dropping) follows the typing rule: every inserted character a digit, or a
// point going into a field that is not empty and holds none yet.
bool ReEdit_EditPasses(std::string_view before, std::string_view after);

// --- link label ---
// Only web addresses open: the address starts with "http://" or "https://"
// (any case).
bool HyperLink_IsWebAddress(std::string_view address);
// The message after a failed browser start with that result code.
std::string HyperLink_OpenErrorText(int code);

// --- cycle button panel and drag-line bar ---
// Button i of the panel: left 10, top 10 + 48 i, 38 x 38.
gdi::RECT InterfaceDlg_ButtonRect(int index);
// The panel at the mouse: (x - 30, y + 30), 63 x 230.
gdi::RECT InterfaceDlg_PanelRect(gdi::POINT cursor);
inline constexpr int kInterfaceFirstId = 1000;
inline constexpr int kInterfaceLastId = 2000;
// The bar across its owner (screen rectangle) at the mouse's y, 2 pixels high.
gdi::RECT EdgeDlg_BarRect(const gdi::RECT& ownerScreen, int mouseY);
