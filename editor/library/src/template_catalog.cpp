// The strategy template list and its tree (see template_catalog.h).
#include "library/template_catalog.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

#include "foundation/text.h"
#include "platform/json.h"

namespace {

// Reads a JSON array of strategy templates and groups them by type into a tree, which the lookups
// then answer from. A member that is missing or no string reads as empty text, so an odd element
// still yields an entry. Load feeds Parse, and Parse fills both the flat list that Show searches
// and the tree that FirstTemplate and KeyAhead walk.
std::string Member(const Json::Value& element, const char* key) {
  if (!element.isObject()) return {};
  const Json::Value& v = element[key];
  return v.isString() ? v.asString() : std::string();
}

}  // namespace

// Both results are built aside and moved in at the end, so a failed parse leaves the former
// catalog whole. A JSON null is accepted and gives an empty catalog.
bool TemplateCatalog::Parse(const std::string& text) {
  Json::Value root;
  if (!plat::ParseJson(text, root)) return false;
  if (!root.isNull() && !root.isArray()) return false;
  std::vector<TemplateElement> elements;
  for (const Json::Value& e : root) {
    elements.push_back({Member(e, "func_type"), Member(e, "func_name"), Member(e, "file_name"),
                        Member(e, "comment"), Member(e, "pos")});
  }
  // The categories by the bytes of their GBK names; one node a name.
  std::map<std::string, std::string> byGbk;
  // GBK order differs from UTF-8 order: 均 (BE F9) comes before 中 (D6 D0) here, while in UTF-8 中
  // (E4) would come before 均 (E5).
  for (const TemplateElement& e : elements) byGbk.emplace(Str_Utf8ToGbk(e.type), e.type);
  std::vector<TemplateCategory> tree;
  for (const auto& [gbk, name] : byGbk) {
    TemplateCategory category{name, {}};
    for (const TemplateElement& e : elements)
      if (e.type == name) category.templates.push_back(e.name);
    tree.push_back(std::move(category));
  }
  m_elements = std::move(elements);
  m_tree = std::move(tree);
  return true;
}

bool TemplateCatalog::Load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream text;
  text << in.rdbuf();
  return Parse(text.str());
}

std::optional<std::string> TemplateCatalog::FirstTemplate() const {
  for (const TemplateCategory& c : m_tree)
    if (!c.templates.empty()) return c.templates.front();
  return std::nullopt;
}

// The caption and chart flag follow the element being visited, so an unknown name ends with those
// of the last element and with empty file and comment.
TemplateShown TemplateCatalog::Show(const std::string& name) const {
  TemplateShown shown;
  for (const TemplateElement& e : m_elements) {
    shown.mainChart = e.pos == kTemplateMainChart;
    shown.caption = std::string(kTemplateCaption) + " - " + e.name;
    if (e.name == name) {
      shown.file = e.file;
      shown.comment = e.comment;
      break;
    }
  }
  return shown;
}

// A negative index means the category row itself: Down enters its first template, Up goes to the
// last one of the category before. Among templates the move stops at the ends: with three of them,
// Down from index 2 gives nullopt.
std::optional<std::string> TemplateCatalog::KeyAhead(int category, int index, Key key) const {
  if (category < 0 || category >= static_cast<int>(m_tree.size())) return std::nullopt;
  const std::vector<std::string>& here = m_tree[static_cast<std::size_t>(category)].templates;
  const int count = static_cast<int>(here.size());
  if (index < 0) {
    if (key == Key::Down) return count > 0 ? std::optional<std::string>(here.front()) : std::nullopt;
    if (category == 0) return std::nullopt;
    const std::vector<std::string>& before = m_tree[static_cast<std::size_t>(category - 1)].templates;
    return before.empty() ? std::nullopt : std::optional<std::string>(before.back());
  }
  if (index >= count) return std::nullopt;
  const int next = key == Key::Up ? index - 1 : index + 1;
  if (next < 0 || next >= count) return std::nullopt;
  return here[static_cast<std::size_t>(next)];
}

// Nine tenths of the given size, capped: 1000 x 800 gives 900 x 720, and 1920 x 1080 gives 1310 x
// 930.
std::pair<int, int> TemplateCatalog::MinimumSize(int width, int height) {
  return {std::min(1310, width * 9 / 10), std::min(930, height * 9 / 10)};
}
