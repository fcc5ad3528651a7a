// The user's indicator lists by category: the catalogue of the logged-in
// user, the user list the chart menus show, and the working list the chooser
// dialog edits. Window thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "foundation/indicators.h"

using IndicatorCategoryList = std::vector<IndicatorEntry>;

class IndicatorChooser {
 public:
  // The catalogue's source: the user's indicators by category (default:
  // File_GetAllIndicators for CFuturesInstrumentInfo::GetUserId; an
  // unreadable catalogue gives no categories).
  using Source = std::function<IndicatorCategoryList()>;
  explicit IndicatorChooser(Source source = {});

  // Reads the catalogue again; the user list and the working list become
  // copies of it (earlier changes are discarded).
  void LoadCatalogue();
  // `target` := a copy of `source`, category by category.
  static void CopyCategories(IndicatorCategoryList& target, const IndicatorCategoryList& source);

  // The edits of the dialog. `category` is the name of the tree selection's
  // parent ("" when a root or nothing is selected); each returns the message
  // to show, "" when none.
  std::string Add(const std::string& category, const std::string& indicator);
  std::string Remove(const std::string& category, int row);
  std::string MoveUp(const std::string& category, int row);
  std::string MoveDown(const std::string& category, int row);
  // "确定": the user list := the working list.
  void Accept() { CopyCategories(m_user, m_working); }

  // The working list's indicator names of a category (the dialog's list).
  std::vector<std::string> WorkingNames(const std::string& category) const;
  // The tree: per category the names of its listed indicators (`compiled`), sorted.
  std::vector<std::pair<std::string, std::vector<std::string>>> Tree() const;
  // The path and price-window flag of the first catalogue indicator of that name.
  bool FindIndicator(const std::string& name, std::string& path, bool& isMain) const;

  const IndicatorCategoryList& Catalogue() const { return m_catalogue; }
  const IndicatorCategoryList& UserList() const { return m_user; }
  const IndicatorCategoryList& WorkingList() const { return m_working; }

 private:
  // The last category of that name in `list`; null when none.
  static IndicatorEntry* CategoryOf(IndicatorCategoryList& list, const std::string& name);

  Source m_source;
  IndicatorCategoryList m_catalogue;
  IndicatorCategoryList m_user;
  IndicatorCategoryList m_working;
};

// The process-wide user list the chart menus read (set by the page window and
// by each chart pane's context menu); null until one is set.
const IndicatorCategoryList*& IndicatorCategories();
