/*
 * Answers metric and font queries with constants, so sizes do not follow the desktop's settings;
 * an unlisted metric gives 0.
 */
#include "controls/owner_draw.h"

namespace gdi {

int GetSystemMetrics(int metric) {
  switch (metric) {
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
      return 17;
    case SM_CYMENU:
      return 20;
    case SM_CXEDGE:
    case SM_CYEDGE:
      return 2;
    default:
      return 0;
  }
}

Font DefaultGuiFont() {
  Font font;
  font.face = "宋体";
  font.height = 12;
  return font;
}

}  // namespace gdi
