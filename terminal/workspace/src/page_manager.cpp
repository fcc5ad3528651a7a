/*
 * Holds the state behind a dialog that manages pages: one list of all page names, one of the
 * bookmarked names, a selection and the text of the name box. Selecting a row in one list clears
 * the selection in the other and loads the row's name, which a later rename applies. Edits go to
 * the store first; adding, hiding, renaming and deleting change the lists here only when the store
 * reports success. Refusals come back as text to show, and an empty string means there is none.
 * The geometry and tooltips of the template picker's buttons are worked out here too.
 */
#include "workspace/page_manager.h"

#include <algorithm>

#include "platform/codepage.h"
#include "workspace/workspace_manager.h"

namespace {

bool HasForbidden(const std::string& text) { return text.find_first_of(kPageNameSymbols) != std::string::npos; }

bool Contains(const std::vector<std::string>& list, const std::string& name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

bool Valid(int index, const std::vector<std::string>& list) {
  return index >= 0 && index < static_cast<int>(list.size());
}

}  // namespace

// The length is counted in GBK bytes, where a Chinese character takes two: 6 of them and 8 letters
// make 20 and pass, one more letter is refused. Empty text passes here and is refused only on
// apply.
std::string PageName_TypingRefusal(const std::string& text) {
  if (HasForbidden(text)) return "页面名称不能包含符号！";
  if (plat::ConvertCodePage(text, plat::kCodePageUtf8, plat::kCodePageGbk).size() > 20) {
    return "页面名称最大10个汉字或者20个字符！";
  }
  return "";
}

std::string PageName_ApplyRefusal(const std::string& text) {
  if (text == kPagePlayback) return "页面名称不能改为历史回放";
  // The store's own refusal: empty, a symbol, "..", a control character.
  return WorkSpace_NameRefusal(text);
}

// Gives the row to select once the row at index is gone. Of 3 rows, removing row 2 selects 1,
// while removing row 1 keeps 1, now the following page. A single row gives 0, so callers check the
// result against the shortened list.
int PageList_NextSelection(int index, int size) { return index == size - 1 && size > 1 ? index - 1 : index; }

PageManagerModel::PageManagerModel(_CWorkSpaceManager& store)
    : m_store(store), m_all(store.m_arryWorkSpace), m_shown(store.GetPageList()) {
  if (!m_shown.empty()) m_name = m_shown.front();
}

void PageManagerModel::SelectAll(int index) {
  if (!Valid(index, m_all)) return;
  m_allSel = index;
  m_shownSel = -1;
  m_name = m_all[index];
}

void PageManagerModel::SelectShown(int index) {
  if (!Valid(index, m_shown)) return;
  m_shownSel = index;
  m_allSel = -1;
  m_name = m_shown[index];
}

std::string PageManagerModel::TypeName(const std::string& text) {
  std::string refusal = PageName_TypingRefusal(text);
  if (refusal.empty()) m_name = text;
  return refusal;
}

std::string PageManagerModel::Bookmark() {
  if (!Valid(m_allSel, m_all)) return "";
  const std::string name = m_all[m_allSel];
  if (Contains(m_store.m_arryWorkSpaceShow, name)) return "页面已存在";
  if (static_cast<int>(m_shown.size()) >= kMaxBookmarks) return "最多选入20个页面，请先删除或选出一些页面再操作";
  if (m_store.ShowWorkSpace(name) != 0) m_shown.push_back(name);
  return "";
}

void PageManagerModel::Unbookmark() {
  if (!Valid(m_shownSel, m_shown)) return;
  const std::string name = m_shown[m_shownSel];
  const int size = static_cast<int>(m_shown.size());
  const int next = PageList_NextSelection(m_shownSel, size);
  // The store refuses the only bookmark with its own message; the list keeps it.
  if (m_store.HideWorkSpace(name) != 0 && size > 1) m_shown.erase(m_shown.begin() + m_shownSel);
  // With a single bookmark nothing was erased, next is 0 and the row stays selected.
  m_shownSel = Valid(next, m_shown) ? next : -1;
}

void PageManagerModel::MoveUp() {
  if (!Valid(m_shownSel, m_shown) || m_shownSel == 0) return;
  m_store.PageList_MovePage(m_shown[m_shownSel], 1);
  std::swap(m_shown[m_shownSel], m_shown[m_shownSel - 1]);
  --m_shownSel;
}

void PageManagerModel::MoveDown() {
  if (!Valid(m_shownSel, m_shown) || m_shownSel == static_cast<int>(m_shown.size()) - 1) return;
  m_store.PageList_MovePage(m_shown[m_shownSel], -1);
  std::swap(m_shown[m_shownSel], m_shown[m_shownSel + 1]);
  ++m_shownSel;
}

std::string PageManagerModel::EnterRename() {
  if (!Valid(m_allSel, m_all) && !Valid(m_shownSel, m_shown)) return "请先选择要改名的页面";
  m_renameMode = true;
  return "";
}

// Unchanged text is let through, so applying a page's own name is no duplicate. Both lists must
// follow a successful rename, because a bookmarked page stands in each of them.
std::string PageManagerModel::RenameOne(std::vector<std::string>& list, int index, std::vector<std::string>& other) {
  const std::string oldName = list[index];
  if (std::string refusal = PageName_ApplyRefusal(m_name); !refusal.empty()) return refusal;
  // Another page's name would make two pages share one file.
  if (m_name != oldName && Contains(m_store.m_arryWorkSpace, m_name)) return "页面名称已存在！";
  if (m_store.RenameWorkSpace(oldName, m_name) != 0) {
    std::replace(other.begin(), other.end(), oldName, m_name);
    list[index] = m_name;
  }
  return "";
}

std::string PageManagerModel::ApplyRename() {
  if (!m_renameMode) return "";
  if (Valid(m_allSel, m_all)) {
    // A refusal returns before the mode is cleared, so the user can correct the name and apply
    // again.
    if (std::string refusal = RenameOne(m_all, m_allSel, m_shown); !refusal.empty()) return refusal;
  }
  if (Valid(m_shownSel, m_shown)) {
    if (std::string refusal = RenameOne(m_shown, m_shownSel, m_all); !refusal.empty()) return refusal;
  }
  m_renameMode = false;
  return "";
}

std::string PageManagerModel::Delete() {
  const bool fromAll = Valid(m_allSel, m_all);
  if (!fromAll && !Valid(m_shownSel, m_shown)) return "请先选择要删除的页面";
  std::vector<std::string>& list = fromAll ? m_all : m_shown;
  std::vector<std::string>& other = fromAll ? m_shown : m_all;
  int& selection = fromAll ? m_allSel : m_shownSel;
  // A copy, because the erase below destroys the list's string while the name is still needed for
  // the other list.
  const std::string name = list[selection];
  const int next = PageList_NextSelection(selection, static_cast<int>(list.size()));
  if (m_store.DeleteWorkSpace(name)) {
    list.erase(list.begin() + selection);
    std::erase(other, name);
  }
  selection = Valid(next, list) ? next : -1;
  return "";
}

void PageManagerModel::Close() { m_store.SaveWorkSpaceList(); }

// Two buttons a row, 50 pixels between rows: index 5 lies at x 97 and y 10 + 50 * 2 = 110, to the
// right of index 4.
TemplateButtonRect TemplatePicker_ButtonRect(int index) {
  return {index % 2 == 0 ? 20 : 97, 10 + 50 * (index / 2), kTemplatePictureWidth, kTemplatePictureHeight};
}

std::string TemplatePicker_Tooltip(int index) {
  // Pane counts in the order of the types in WorkSpace_FillLayout, so the two tables must change
  // together: type 7 is a 4 by 2 grid and reads 8 here.
  static const char* const kPanes[kTemplateCount] = {"2",  "3",  "3",  "4",  "5",  "6",  "7",  "8",  "9",  "10",
                                                     "12", "12", "14", "15", "16", "18", "20", "21", "24", "24"};
  if (index < 0 || index >= kTemplateCount) return "";
  return std::string(kPanes[index]) + "屏";
}
