// The two trees of the generator's list panel without a widget: what the
// system tree ("技术分析指标") shows of the indicator catalogue, the user's
// strategy tree ("我的策略指标") grouped by the category file, the compiled
// mark, moving a deleted category's strategies under "默认分类", and which
// click on the system tree is reported to the window.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "foundation/indicators.h"
#include "foundation/policytypes.h"

inline constexpr const char* kSystemTreeTab = "技术分析指标";
inline constexpr const char* kStrategyTreeTab = "我的策略指标";
inline constexpr const char* kCompiledMark = "（已编译）";
inline constexpr const char* kNotCompiledMark = "（未编译）";
inline constexpr const char* kStrategyTreeDelete = "删除";
inline constexpr int kStrategyTreeDeleteCommand = 32773;

// One root of a tree with its leaves.
struct GeneratorTreeRoot {
  std::string text;
  std::vector<std::string> leaves;
  bool expanded = true;
  bool operator==(const GeneratorTreeRoot&) const = default;
};

// The system tree: nothing for a catalogue of fewer than six categories;
// else "常用指标" with the non-empty common names (not expanded), the
// condition-formula category with its names, then the first four catalogue
// categories with their entries in order (the K-line's pseudo entry "K线"
// left out); all but the first expanded.
std::vector<GeneratorTreeRoot> Generator_SystemTreeRoots(const std::vector<IndicatorEntry>& catalogue,
                                                         const std::vector<std::string>& common,
                                                         const std::string& formulaCategory,
                                                         const std::vector<std::string>& formulaNames);

// The name of a strategy entry: the text before "（未编译）", else before
// "（已编译）", else "".
std::string Generator_StripCompileMark(const std::string& entry);
// The strategy a tree text names: the text before its last "（" ("" when it
// holds none, as a category's text).
std::string Generator_EntryName(const std::string& entry);

// The user's strategy tree as the window shows it.
class GeneratorStrategyTree {
 public:
  // Rebuilt whole: "默认分类" first; each entry under the first category (in
  // the map's key order) that lists its name exactly, else under "默认分类";
  // the other roots in the order their first strategy comes; every root
  // expanded. The entry whose name is `selected` (the last such) is selected.
  void Fill(const std::vector<std::string>& entries, const PolicyTypeMap& categories, const std::string& selected);
  const std::vector<GeneratorTreeRoot>& Roots() const { return m_roots; }
  // {root, leaf} of the selected entry; {-1, -1} for none.
  std::pair<int, int> Selected() const { return m_selected; }
  void Select(int root, int leaf) { m_selected = {root, leaf}; }
  // The first entry (roots in order, leaves in order) that is `name` with
  // either mark becomes name + "（已编译）"; false when there is none.
  bool MarkCompiled(const std::string& name);
  // The leaves of root `root` appended to "默认分类" in their order; the root
  // itself stays (RemoveRoot takes it away). The moved texts.
  std::vector<std::string> MoveCategoryToDefault(int root);
  void RemoveRoot(int root);
  void RemoveLeaf(int root, int leaf);
  // Index of the root of that text, -1 none.
  int FindRoot(const std::string& text) const;

 private:
  std::vector<GeneratorTreeRoot> m_roots;
  std::pair<int, int> m_selected{-1, -1};
};

// Which clicks of the system tree reach the window (command 2030): a leaf
// other than the one reported last, as "parent|leaf". A category, or a click
// on no item, reports nothing; after the window refused (-1) the same leaf
// is reported again.
class GeneratorSystemTreeClicks {
 public:
  // The text to send, "" for nothing.
  std::string Click(bool hitItem, bool hasChildren, const std::string& parentText, const std::string& text);
  void Refused() { m_last.clear(); }
  const std::string& Last() const { return m_last; }

 private:
  std::string m_last;
};
