// The window-position file (see window_pos_json.h).
#include "editor/shell/window_pos_json.h"

#include <json/value.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "foundation/install.h"
#include "foundation/jsonconfig.h"
#include "foundation/log.h"

namespace {

constexpr const char* kPosKey = "current_pos";

// A member as an integer; a missing member, or one that is not a whole
// number within 32 bits, reads 0.
int ReadInt(const Json::Value& object, const char* name) {
  const Json::Value& v = object[name];
  return v.isInt() ? v.asInt() : 0;
}

void PutRect(Json::Value& root, const WindowRect& rect) {
  Json::Value& pos = root[kPosKey];
  if (!pos.isObject()) pos = Json::Value(Json::objectValue);
  pos["left"] = rect.left;
  pos["right"] = rect.right;
  pos["top"] = rect.top;
  pos["bottom"] = rect.bottom;
}

// The distance between two intervals (0 when they overlap).
long long Gap(int a0, int a1, int b0, int b1) {
  if (a1 <= b0) return static_cast<long long>(b0) - a1;
  if (b1 <= a0) return static_cast<long long>(a0) - b1;
  return 0;
}

bool Meets(const WindowRect& a, const WindowRect& b) { return !a.Intersect(b).IsEmpty(); }

}  // namespace

bool WindowRect_IsValid(const WindowRect& rect) {
  return rect.left >= 0 && rect.top >= 0 && rect.right >= 0 && rect.bottom >= 0 && rect.left < rect.right &&
         rect.top < rect.bottom;
}

WindowRect WindowRect_OntoScreens(const WindowRect& rect, const std::vector<WindowRect>& screens) {
  if (screens.empty()) return rect;
  const WindowRect* nearest = nullptr;
  long long best = LLONG_MAX;
  for (const WindowRect& screen : screens) {
    if (Meets(rect, screen)) return rect;
    const long long dx = Gap(rect.left, rect.right, screen.left, screen.right);
    const long long dy = Gap(rect.top, rect.bottom, screen.top, screen.bottom);
    const long long d = dx * dx + dy * dy;
    if (d < best) {
      best = d;
      nearest = &screen;
    }
  }
  const int width = std::min(rect.Width(), nearest->Width());
  const int height = std::min(rect.Height(), nearest->Height());
  const int left = std::clamp(rect.left, nearest->left, nearest->right - width);
  const int top = std::clamp(rect.top, nearest->top, nearest->bottom - height);
  return {left, top, left + width, top + height};
}

WindowRect WindowRect_CentredOver(const WindowRect& rect, const WindowRect& over) {
  const int left = over.left + (over.Width() - rect.Width()) / 2;
  const int top = over.top + (over.Height() - rect.Height()) / 2;
  return {left, top, left + rect.Width(), top + rect.Height()};
}

void CWindowPosJson::Load() {
  m_usedDefault = false;
  const std::optional<std::string> text = m_path.empty() ? std::nullopt : File_ReadWholeFile(m_path);
  if (!text) {
    m_current = m_default;
    m_usedDefault = true;
    Write(m_default);
    return;
  }
  Json::Value root;
  if (!Json_ParseString(*text, root) || !root.isObject()) {
    m_current = m_default;
    m_usedDefault = true;
    return;
  }
  const Json::Value& pos = root[kPosKey];
  WindowRect read;
  if (pos.isObject())
    read = {ReadInt(pos, "left"), ReadInt(pos, "top"), ReadInt(pos, "right"), ReadInt(pos, "bottom")};
  if (WindowRect_IsValid(read)) {
    m_current = read;
  } else {
    m_current = m_default;
    m_usedDefault = true;
  }
}

bool CWindowPosJson::Save(const WindowRect& rect) {
  if (!WindowRect_IsValid(rect)) return false;
  m_current = rect;
  return Write(rect);
}

bool CWindowPosJson::Write(const WindowRect& rect) {
  if (m_path.empty()) return false;
  Json::Value root;
  // Whatever the file holds besides the rectangle stays; a file that is not
  // a JSON object (hand-edited into nonsense) gives way to a fresh one.
  if (const std::optional<std::string> text = File_ReadWholeFile(m_path);
      !text || !Json_ParseString(*text, root) || !root.isObject())
    root = Json::Value(Json::objectValue);
  PutRect(root, rect);
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(m_path).parent_path(), ec);
  if (Json_WriteFile(m_path, root)) return true;
  Log_Default("CWindowPosJson::Save", "%s 无法写入\n", m_path.c_str());
  return false;
}
