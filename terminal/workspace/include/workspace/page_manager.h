// The decisions of the page management dialog "保存/修改页面" and of the
// template picker "多屏模板", without a window: the two lists with their
// selections, the name edit and rename mode over the page store, and the
// picker's button rectangles and tooltips.
//
// Every operation runs on the window thread of the store's page window. An
// operation answers the text the dialog shows in a "温馨提示" box, or "" for
// none; the store shows its own refusals itself.
#pragma once

#include <string>
#include <vector>

class _CWorkSpaceManager;

// Why `text` cannot stay in the name edit while typing, or "": one of
// " * / : < > ? \ | in it → "页面名称不能包含符号！"; more than 20 bytes in GBK
// → "页面名称最大10个汉字或者20个字符！". Any thread.
std::string PageName_TypingRefusal(const std::string& text);

// Why a rename to `text` is refused when it is applied, or "":
// "页面名称不能改为历史回放", else the store's WorkSpace_NameRefusal
// ("页面名称不能为空", "页面名称不能包含符号", "..", control characters). Any thread.
std::string PageName_ApplyRefusal(const std::string& text);

// The selection after entry `index` of a list of `size` entries goes: the same
// index, or the one before it when the last of several goes. Any thread.
int PageList_NextSelection(int index, int size);

// The dialog's lists and edit over a store.
class PageManagerModel {
 public:
  // Fills the lists from the store; the name edit gets the first bookmark.
  explicit PageManagerModel(_CWorkSpaceManager& store);

  // A selection in one list clears the other's and copies the name into the edit.
  void SelectAll(int index);
  void SelectShown(int index);
  // The edit's text changed to `text`: kept, or refused with the edit back at
  // the last accepted text.
  std::string TypeName(const std::string& text);

  std::string Bookmark();    // "选入>>"
  void Unbookmark();         // "<<选出"
  void MoveUp();             // "上移"
  void MoveDown();           // "下移"
  std::string EnterRename(); // "改名"
  std::string ApplyRename(); // "保存修改名称"
  std::string Delete();      // "删除"
  // The dialog goes: the page list file is written, changed or not.
  void Close();

  const std::vector<std::string>& AllList() const { return m_all; }
  const std::vector<std::string>& ShownList() const { return m_shown; }
  int AllSelection() const { return m_allSel; }
  int ShownSelection() const { return m_shownSel; }
  const std::string& NameText() const { return m_name; }
  bool RenameMode() const { return m_renameMode; }
  bool NameEditEnabled() const { return m_renameMode; }

  static constexpr int kMaxBookmarks = 20;

 private:
  std::string RenameOne(std::vector<std::string>& list, int index, std::vector<std::string>& other);

  _CWorkSpaceManager& m_store;
  std::vector<std::string> m_all;
  std::vector<std::string> m_shown;
  int m_allSel = -1;
  int m_shownSel = -1;
  std::string m_name;
  bool m_renameMode = false;
};

// The template picker: templates 0..19, button i in row i / 2 and column i % 2.
struct TemplateButtonRect {
  int left, top, width, height;
};
inline constexpr int kTemplateCount = 20;
inline constexpr int kTemplatePictureWidth = 57;
inline constexpr int kTemplatePictureHeight = 40;
TemplateButtonRect TemplatePicker_ButtonRect(int index);
// The tooltip of template `index` ("2屏" .. "24屏"), "" outside 0..19. Any thread.
std::string TemplatePicker_Tooltip(int index);
