// The page store: the list of all pages and of the pages shown as tabs, the
// current page's layout and the pane windows in it, the page files and the
// page list file of the user's folder, the split geometry of the page
// templates and of the special pages.
//
// Files (below the installation folder, UTF-8; older GBK files are read too):
//   user/<id>/workSpace/workSpaceList.jn  {"all_workSpace": [..], "show_workSpace": [..], "showingSpace": "..",
//       "showingGroup": ".."}  (the market group whose quotation page was shown at the close, when one was)
//   user/<id>/workSpace/<page>.json       {"version_number": 1, "space_name",
//       "arryLinePoint": [{"linePoint": [x1, y1, x2, y2]}],
//       "arryRectLine": [{"rectLine": [left, top, right, bottom, kind, pane object]}]}
// Both are written whole through a temporary file renamed into place.
//
// What a page file may hold (the bounds below). A page over any of them, one
// whose numbers are not what the format says (a line index naming no line, a
// "rectLine" not of five ints, a kind other than 0, 1 or 2), one that does not
// parse, and one that parses but has nothing to draw (no pane, or no pane whose
// bounding lines leave it any room) is unreadable: it opens as the default
// page, its file is kept aside as "<name>.json.bad", and the user is told
// once a run (kPageUnreadableText).
//   "arryLinePoint": at most kPageMaxLines split lines
//   "arryRectLine": at most kPageMaxPanes panes
//   a chart pane's "idctrArry", "idctrArryMinute", "idctrArryTick": at most
//     kPaneMaxIndicators indicators each; an indicator's "arryPar" at most
//     kIndicatorMaxParams, its "arryTarget" at most kIndicatorMaxLines, its
//     "vRectRateArry" at most kPaneMaxRates ratios
//   a quote list's "arryContract": at most kListMaxContracts rows
//
// The store tells its page window about list changes with message
// WND_PAGE_STORE_WORDS over the window bus: the word ("ADD_SHOW", "DEL_SHOW",
// "MOVE_SHOW", "MODIFYNAME_SHOW", "DEL_NOSHOW", "ADD_QUOTATION") and, as the
// payload, the affected page name (std::string) or nothing; the reply is the
// operation's result.
//
// One store lives in the page window; every operation runs on the window
// thread. Pane windows are made through a PaneFactory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/window_message.h"
#include "workspace/page_layout.h"
#include "workspace/pane_factory.h"

class QObject;

// Reserved page names.
inline constexpr const char* kPageDefaultKline = "新建K线图页面";
inline constexpr const char* kPageDefaultList = "新建列表页面";
inline constexpr const char* kPagePlayback = "历史回放";
inline constexpr const char* kPageReplayStart = "新建页面";

// The bounds of a page file (see the top of this header).
inline constexpr std::size_t kPageMaxPanes = 64;
inline constexpr std::size_t kPageMaxLines = 128;
inline constexpr std::size_t kPaneMaxIndicators = 64;
inline constexpr std::size_t kIndicatorMaxParams = 50;  // what an indicator holds (IndicatorInfo)
inline constexpr std::size_t kIndicatorMaxLines = 20;
inline constexpr std::size_t kPaneMaxRates = 16;  // twice the windows of a chart
inline constexpr std::size_t kListMaxContracts = 5000;
// Told once a run when a page file cannot be read.
inline constexpr const char* kPageUnreadableText = "页面文件无法读取，已使用默认页面";

// Where a store keeps its pages.
struct WorkSpaceFolders {
  std::string listFolder = "workSpace";  // the page list file's folder below user/<id>/
  std::string pageFolder = "workSpace";  // the page files' folder below user/<id>/
  // The replay program's start: "新建页面" current, no clean-up, no default pages.
  bool replayStart = false;

  // The terminal's store.
  static WorkSpaceFolders Terminal() { return {}; }
  // The replay program's store: the list of workSpace, the pages in workSpace2.
  static WorkSpaceFolders Replay() { return {"workSpace", "workSpace2", true}; }
};

// The characters a page name never holds.
inline constexpr std::string_view kPageNameSymbols = "\"*/:<>?\\|";

// Why `name` cannot be a page name, or "" when it can: empty, ".." in it, a
// control character or one of \ / : * ? " < > | in it. Any thread.
std::string WorkSpace_NameRefusal(const std::string& name);

// What the save command tells the user after SaveWorkSpace: "保存成功！" only
// when the page was written (1), "页面保存失败！" when the write failed (-1),
// nothing when there was no page to write (0). Any thread.
std::string WorkSpace_SaveResultText(int saveResult);

// Fills `record` with the lines and panes of layout `type` in the client
// rectangle (left and top are 0: W = right, H = bottom): -1 and -2 one
// focused pane, 0..19 the templates, any other type nothing. Any thread.
void WorkSpace_FillLayout(PageLayoutRecord& record, int type, int left, int top, int right, int bottom);

class _CWorkSpaceManager {
 public:
  // Both lists empty, no current page, no page window, next pane id 11101.
  // Without a factory, panes are windowless placeholders.
  explicit _CWorkSpaceManager(std::shared_ptr<PaneFactory> factory = {},
                              WorkSpaceFolders folders = WorkSpaceFolders::Terminal());
  ~_CWorkSpaceManager();
  _CWorkSpaceManager(const _CWorkSpaceManager&) = delete;
  _CWorkSpaceManager& operator=(const _CWorkSpaceManager&) = delete;

  // The page window: parent of the pane windows, receiver of the words.
  void SetOwnerWnd(QObject* owner) { m_pOwnerWnd = owner; }
  void SetPaneFactory(std::shared_ptr<PaneFactory> factory);

  // Start: reads the page list and makes a page current. True when a saved
  // page was made current, false when the default pages were made.
  bool ReadWorkSpaceList();
  // Writes the page list file. 1, or 0 when it could not be written (logged;
  // the old file stays whole).
  int SaveWorkSpaceList();

  // Creates a page of layout `type` in the rectangle and makes it current
  // (the page being left saved first). 1; 0 when the name is refused
  // (WorkSpace_NameRefusal, logged), nothing changed.
  int addNewWorkSpace(const std::string& name, int type, int left, int top, int right, int bottom);
  // ClosePanes on the current page, then WorkSpace_FillLayout. True.
  bool CreateWorkSpaceLayout(PageLayoutRecord& record, int type, int left, int top, int right, int bottom);
  // Makes a page current from its file, or as the default page when it has
  // none or the file is unreadable (such a file is kept aside as
  // "<name>.json.bad" and kPageUnreadableText told, the first time a run).
  void ReadWorkSpace(const std::string& name);
  // Writes the current page's file: 1 written; 0 nothing to write (no current
  // page, the playback page, a page not shown); -1 the write failed (logged,
  // the old file stays whole). `markModified` flags the user's configuration.
  int SaveWorkSpace(bool markModified);
  // Saves the current page first when asked, then opens the saved page or the
  // quotation page of that name.
  void SwitchWorkSpace(const std::string& name, bool saveFirst, bool savedPage);
  // A transient page of one empty pane for a market group; sends "ADD_QUOTATION".
  void OpenQuotationWorkSpace(const std::string& group);
  // The market group whose quotation page was current when the page list was
  // written ("" when a page was): read by ReadWorkSpaceList, for the main
  // window to choose that group's tab again.
  const std::string& ShowingGroup() const { return m_strShowingGroup; }

  // Pane creators on the current page (nothing when there is none or the
  // index is not a pane of it).
  void CreateGraphPane(int pane, int dataMode, int cycleValue, int cycleUnit, bool groupFlag,
                       const std::string& groupName, const std::string& code);
  void CreateGraphPaneFromJson(int pane, int dataMode, const Json::Value& object, const std::string& code);
  void CreateListPane();

  // Destroys the current page's pane windows and empties its lines and panes. 1.
  int ClosePanes();
  // ClosePanes, then no current page. 1.
  int CloseCurrentWorkSpace();
  // CloseCurrentWorkSpace, then both lists empty.
  void ClearWorkSpaces();

  // Renames a page (its file, the lists, the current page) and sends
  // "MODIFYNAME_SHOW": its reply. 0 when the old name is not a page, the new
  // name is refused or is already a page's (logged, nothing changed).
  int RenameWorkSpace(const std::string& oldName, const std::string& newName);
  // Sends "ADD_SHOW" for a page: its reply; 0 when the name is not a page.
  int ShowWorkSpace(const std::string& name);
  // Sends "DEL_SHOW" for a shown page: its reply; 0 when not shown, or, with
  // the message "无法移除唯一显示工作区！", when it is the only shown page.
  int HideWorkSpace(const std::string& name);
  // Hides the page, sends "DEL_NOSHOW", forgets it and deletes its file. True
  // when deleted; false when not a page, or, with the message
  // "无法删除唯一显示工作区！", when it is the only shown page.
  bool DeleteWorkSpace(const std::string& name);
  // Deletes the page's file when it exists (logged). 0.
  int deleteSpaceFile(const std::string& name);
  // Moves a shown page one place towards the front (offset 1) or the back
  // (-1), clamped, and sends "MOVE_SHOW": its reply; 0 when not shown.
  int PageList_MovePage(const std::string& name, int offset);
  // A copy of the shown pages, in tab order.
  std::vector<std::string> GetPageList() const { return m_arryWorkSpaceShow; }

  // --- state ---
  const std::vector<std::string>& AllPages() const { return m_arryWorkSpace; }
  PageLayoutRecord* CurrentPage() const { return m_pCurWorkSpace.get(); }
  int NextPaneId() const { return m_nNextPaneId; }
  const WorkSpaceFolders& Folders() const { return m_folders; }
  // Absolute paths of the page file of `name` ("" for a refused name) and of the list file.
  std::string PageFilePath(const std::string& name) const;
  std::string ListFilePath() const;

  std::vector<std::string> m_arryWorkSpace;      // all pages, in creation order
  std::vector<std::string> m_arryWorkSpaceShow;  // the shown pages, in tab order
  std::unique_ptr<PageLayoutRecord> m_pCurWorkSpace;
  QObject* m_pOwnerWnd = nullptr;
  int m_nPageCount = 0;       // the last page number given
  int m_nNextPaneId = 11101;  // never reset

 private:
  std::unique_ptr<PageLayoutRecord> NewRecord(const std::string& name);
  void MakeCurrent(std::unique_ptr<PageLayoutRecord> record);
  PaneWindowPlace NextPlace();
  std::intptr_t SendWord(const char* word, const std::string* name);

  std::shared_ptr<PaneFactory> m_factory;
  WorkSpaceFolders m_folders;
  bool m_bToldUnreadable = false;
  std::string m_strQuotationGroup;  // the group of the current page while it is a quotation page
  std::string m_strShowingGroup;    // "showingGroup" of the page list read
};
