// TemplateCatalog: what the strategy template browser shows, without a
// window. The list "templatefunc.json" of the template folder (UTF-8, a
// JSON array, comments allowed) gives one template an element: its category
// "func_type", name "func_name", package "file_name", description "comment"
// and chart "pos" ("主图": the main chart). The tree holds the categories in
// the byte order of their GBK names, one node a category, and under each its
// templates in file order; a name is looked up by its first element. The key
// rules say which template the tree's own handling of an arrow key lands on,
// so the browser shows it ahead. Plain logic; any thread.
#pragma once

#include <optional>
#include <string>
#include <vector>

inline constexpr const char* kTemplateListFile = "templatefunc.json";
inline constexpr const char* kTemplateListFailed = "获取函数模板失败！";
inline constexpr const char* kTemplateWorkDirFailed = "建立模版目录失败";
inline constexpr const char* kTemplateCaption = "策略模板";
inline constexpr const char* kTemplateMainChart = "主图";

struct TemplateElement {
  std::string type, name, file, comment, pos;  // a member missing or not a text reads ""
};

struct TemplateCategory {
  std::string name;
  std::vector<std::string> templates;  // the names in file order
};

// What showing a name gives: the caption, the package, the description and the chart.
struct TemplateShown {
  std::string caption = kTemplateCaption;
  std::string file, comment;
  bool mainChart = false;
};

class TemplateCatalog {
 public:
  // The list's text: an array or null is read (null: no template); false
  // for a text that does not parse or holds another kind of value.
  bool Parse(const std::string& text);
  // The file at `path`; false also when it cannot be read.
  bool Load(const std::string& path);

  const std::vector<TemplateElement>& Elements() const { return m_elements; }
  const std::vector<TemplateCategory>& Tree() const { return m_tree; }
  // The first template of the tree, when it holds one.
  std::optional<std::string> FirstTemplate() const;

  // The elements walked in order: each sets the caption "策略模板 - <name>"
  // and its chart; the first of `name` gives its package and description
  // and ends the walk (without one the last element's caption and chart stay).
  TemplateShown Show(const std::string& name) const;

  enum class Key { Up, Down };
  // The template shown ahead of an arrow key on the item at (`category`,
  // `index`), index -1 for the category's own item: up on a template its
  // previous sibling, on a category the last template of the one before;
  // down on a category its first template, on a template its next sibling;
  // nothing where there is none.
  std::optional<std::string> KeyAhead(int category, int index, Key key) const;

  // The browser's least size on a screen of `width` x `height` available
  // pixels: 1310 x 930, never more than nine tenths of the screen.
  static std::pair<int, int> MinimumSize(int width, int height);

 private:
  std::vector<TemplateElement> m_elements;
  std::vector<TemplateCategory> m_tree;
};
