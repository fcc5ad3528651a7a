// The page store: lists, the current page, page files and the page list file.
//
// A page file is checked whole before any pane window is made from it (the
// rules and bounds are in the header): an unreadable page opens as the default
// page and the file is kept aside as "<name>.json.bad", so the next save does
// not overwrite what the user may still want.
#include "workspace/workspace_manager.h"

#include <json/value.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "foundation/install.h"
#include "foundation/jsonconfig.h"
#include "foundation/log.h"
#include "foundation/userdata.h"
#include "marketdata/contracts.h"
#include "platform/fileio.h"
#include "ui/prompt.h"
#include "ui/public_define.h"
#include "ui/window_bus.h"
#include "workspace/chart_pane_object.h"

// ListOverBound checks against the first pair of bounds; if they drifted from IndicatorInfo's, a
// page could pass the check with more parameters or lines than IndicatorInfo allows. A mismatch
// stops the build.
static_assert(kIndicatorMaxParams == IndicatorInfo::kMaxParams && kIndicatorMaxLines == IndicatorInfo::kMaxTargets);

namespace fs = std::filesystem;

namespace {

constexpr const char* kListFileName = "workSpaceList.jn";

bool Contains(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// The placeholders every pane is without a window factory.
class PlaceholderFactory : public PaneFactory {
 public:
  std::unique_ptr<PaneWindow> MakeGraphFromPage(const Json::Value& object, const PaneWindowPlace& place) override {
    return std::make_unique<PanePlaceholder>(PANE_GRAPH, place.id, object);
  }
  std::unique_ptr<PaneWindow> MakeGraph(const GraphPaneRequest& request, const PaneWindowPlace& place) override {
    // Starts from the default K-line object of the code, then puts the request's cycle and group
    // flag over it.
    Json::Value object = ChartPaneObject_DefaultKline(request.code);
    object["cycleValue"] = request.cycleValue;
    object["cycleUnit"] = request.cycleUnit;
    object["showQuotation"] = request.groupFlag;
    return std::make_unique<PanePlaceholder>(PANE_GRAPH, place.id, std::move(object));
  }
  std::unique_ptr<PaneWindow> MakeGraphFromPlayback(int, const Json::Value& object, const std::string&,
                                                    const PaneWindowPlace& place) override {
    return std::make_unique<PanePlaceholder>(PANE_GRAPH, place.id, object);
  }
  std::unique_ptr<PaneWindow> MakeList(const Json::Value& object, const PaneWindowPlace& place) override {
    return std::make_unique<PanePlaceholder>(PANE_LIST, place.id, object);
  }
};

// An int of a page file, or nothing for any other value.
bool ReadInt(const Json::Value& v, int& out) {
  // A string, a fraction or a number outside int's range fails and leaves out unchanged; jsoncpp
  // counts 3.0 as an int, but not 3.5.
  if (!v.isInt()) return false;
  out = v.asInt();
  return true;
}

// One pane as a page file gives it, before its window is made.
struct FilePane {
  // The four sides are indices into the page's lines, not coordinates; -1 stands for the window's
  // own edge.
  int left, top, right, bottom, kind;
  Json::Value object;
};

// An array member's element count, 0 for any other value.
std::size_t CountOf(const Json::Value& object, const char* key) {
  // Keyed access is valid on an object or null alone, so the type is tested before the member is
  // read.
  if (!object.isObject()) return 0;
  const Json::Value& v = object[key];
  return v.isArray() ? v.size() : 0;
}

// Why a pane object holds a list beyond its bound; "" when none does.
std::string ListOverBound(int kind, const Json::Value& object) {
  const auto over = [](const char* key, std::size_t count, std::size_t bound) {
    return "\"" + std::string(key) + "\" holds " + std::to_string(count) + " (at most " + std::to_string(bound) + ")";
  };
  if (kind == PANE_LIST) {
    const std::size_t rows = CountOf(object, "arryContract");
    return rows > kListMaxContracts ? over("arryContract", rows, kListMaxContracts) : std::string();
  }
  if (kind != PANE_GRAPH || !object.isObject()) return {};
  const Json::Value& chief = object["chief"];
  for (const char* key : {"idctrArry", "idctrArryMinute", "idctrArryTick"}) {
    const std::size_t count = CountOf(chief, key);
    if (count > kPaneMaxIndicators) return over(key, count, kPaneMaxIndicators);
    // A count above 0 already shows that chief is an object and the member an array, so the
    // indexing here is valid.
    for (Json::ArrayIndex i = 0; i < count; ++i) {
      const Json::Value& indicator = chief[key][i];
      if (const std::size_t n = CountOf(indicator, "arryPar"); n > kIndicatorMaxParams)
        return over("arryPar", n, kIndicatorMaxParams);
      if (const std::size_t n = CountOf(indicator, "arryTarget"); n > kIndicatorMaxLines)
        return over("arryTarget", n, kIndicatorMaxLines);
      const Json::Value& rates = indicator.isObject() ? indicator["vRectRateArry"] : Json::Value::nullSingleton();
      if (rates.isString()) {
        const std::string text = rates.asString();
        // The rates are one string separated by bars, so there is one more rate than bars: "3|2|1"
        // has 2 bars and counts 3. An empty string counts as 1.
        const std::size_t n = static_cast<std::size_t>(std::count(text.begin(), text.end(), '|')) + 1;
        if (n > kPaneMaxRates) return over("vRectRateArry", n, kPaneMaxRates);
      }
    }
  }
  return {};
}

// Whether a pane's bounding lines leave it room, as the page window measures
// its edges (a line's x1 for left and right, its y1 for top and bottom): a
// side on the window's edge always does.
bool HasRoom(const FilePane& pane, const std::vector<LinePoint>& lines) {
  // The member pointer lets one test serve both directions. With left -1 and a right line at x1 =
  // 300, 300 > 0 leaves room; with both lines at 300, it does not. Indices must be in range
  // already, as the lookup does not check them.
  const auto apart = [&lines](int low, int high, int LinePoint::*coordinate) {
    if (high < 0) return true;
    const int from = low < 0 ? 0 : lines[static_cast<std::size_t>(low)].*coordinate;
    return lines[static_cast<std::size_t>(high)].*coordinate > from;
  };
  return apart(pane.left, pane.right, &LinePoint::x1) && apart(pane.top, pane.bottom, &LinePoint::y1);
}

// Lines and panes of a parsed page file; false (with why) when the page is
// unreadable: an element is not what the format says, a pane names a line
// the page does not have, a list is over its bound, or nothing can be drawn.
bool ReadPageFile(const Json::Value& root, std::vector<LinePoint>& lines, std::vector<FilePane>& panes,
                  std::string& why) {
  // The root must be an object, which the caller tests. When false is returned, lines and panes
  // may be partly filled, so they are of use after true alone.
  const Json::Value& linePoints = root["arryLinePoint"];
  const Json::Value& rectLines = root["arryRectLine"];
  const std::size_t lineCount = linePoints.isArray() ? linePoints.size() : 0;
  const std::size_t paneCount = rectLines.isArray() ? rectLines.size() : 0;
  // Both counts are checked before the first record is built, so an oversized array is refused
  // without being copied.
  if (lineCount > kPageMaxLines) {
    why = std::to_string(lineCount) + " lines (at most " + std::to_string(kPageMaxLines) + ")";
    return false;
  }
  if (paneCount > kPageMaxPanes) {
    why = std::to_string(paneCount) + " panes (at most " + std::to_string(kPageMaxPanes) + ")";
    return false;
  }
  for (const Json::Value& item : linePoints) {
    // One branch is a temporary, so the conditional yields a temporary too; binding it to a const
    // reference keeps it alive for the whole iteration.
    const Json::Value& p = item.isObject() ? item["linePoint"] : Json::Value();
    LinePoint line;
    // Four is the minimum: further elements are ignored, while a single value that is not an int
    // refuses the whole page.
    if (!p.isArray() || p.size() < 4 || !ReadInt(p[0], line.x1) || !ReadInt(p[1], line.y1) ||
        !ReadInt(p[2], line.x2) || !ReadInt(p[3], line.y2)) {
      why = "a linePoint is not four numbers";
      return false;
    }
    lines.push_back(line);
  }
  // Lines have to be read before panes, because pane sides are checked against their number. With
  // 2 lines the valid sides are -1, 0 and 1.
  const int lineLimit = static_cast<int>(lines.size());
  bool drawable = false;
  for (const Json::Value& item : rectLines) {
    const Json::Value& r = item.isObject() ? item["rectLine"] : Json::Value();
    FilePane pane{};
    if (!r.isArray() || r.size() < 5 || !ReadInt(r[0], pane.left) || !ReadInt(r[1], pane.top) ||
        !ReadInt(r[2], pane.right) || !ReadInt(r[3], pane.bottom) || !ReadInt(r[4], pane.kind)) {
      why = "a rectLine is not five numbers";
      return false;
    }
    if (pane.kind != PANE_EMPTY && pane.kind != PANE_GRAPH && pane.kind != PANE_LIST) {
      why = "a pane of kind " + std::to_string(pane.kind);
      return false;
    }
    for (int index : {pane.left, pane.top, pane.right, pane.bottom}) {
      if (index < -1 || index >= lineLimit) {
        why = "a pane names line " + std::to_string(index) + " of " + std::to_string(lineLimit);
        return false;
      }
    }
    // The sixth element is optional; without it the pane's object stays null and passes the bounds
    // check.
    if (r.size() > 5) pane.object = r[5];
    why = ListOverBound(pane.kind, pane.object);
    if (!why.empty()) return false;
    // HasRoom indexes the lines, so it must follow the range check above. One pane with room is
    // enough for the page; others without room are still accepted.
    drawable = drawable || HasRoom(pane, lines);
    panes.push_back(std::move(pane));
  }
  if (!drawable) {
    why = panes.empty() ? "no pane" : "no pane has room";
    return false;
  }
  return true;
}

}  // namespace

// A page name becomes a file name, which is why path-like and control characters are refused. The
// result is the text to show the user, and an empty one means the name is accepted.
std::string WorkSpace_NameRefusal(const std::string& name) {
  if (name.empty()) return "页面名称不能为空";
  if (name.find("..") != std::string::npos) return "页面名称不能包含..";
  // Read as unsigned, the bytes of a multi-byte character stay above 0x7f; as signed char they
  // could be negative and would count as control characters.
  for (unsigned char c : name) {
    if (c < 0x20 || c == 0x7f) return "页面名称不能包含控制字符";
    if (kPageNameSymbols.find(static_cast<char>(c)) != std::string_view::npos) {
      return "页面名称不能包含符号";
    }
  }
  return {};
}

// Takes the result of SaveWorkSpace: 1 was written, a negative value failed, and 0, where there
// was nothing to save, gives no text.
std::string WorkSpace_SaveResultText(int saveResult) {
  if (saveResult == 1) return "保存成功！";
  if (saveResult < 0) return "页面保存失败！";
  return {};
}

_CWorkSpaceManager::_CWorkSpaceManager(std::shared_ptr<PaneFactory> factory, WorkSpaceFolders folders)
    : m_factory(factory ? std::move(factory) : std::make_shared<PlaceholderFactory>()), m_folders(std::move(folders)) {}

_CWorkSpaceManager::~_CWorkSpaceManager() = default;

// Affects panes made from now on; windows already on the current page stay. A null factory brings
// back the placeholders, so m_factory is not null after this.
void _CWorkSpaceManager::SetPaneFactory(std::shared_ptr<PaneFactory> factory) {
  m_factory = factory ? std::move(factory) : std::make_shared<PlaceholderFactory>();
}

// An empty path means that the page name or the user id cannot be part of a path. The functions
// that write or delete page files test for it first.
std::string _CWorkSpaceManager::PageFilePath(const std::string& name) const {
  const std::string user = CFuturesInstrumentInfo::GetUserId();
  if (!WorkSpace_NameRefusal(name).empty() || !plat::IsPlainName(user)) return {};
  return File_GetInstallDir() + "/user/" + user + "/" + m_folders.pageFolder + "/" + name + ".json";
}

std::string _CWorkSpaceManager::ListFilePath() const {
  const std::string user = CFuturesInstrumentInfo::GetUserId();
  if (!plat::IsPlainName(user)) return {};
  return File_GetInstallDir() + "/user/" + user + "/" + m_folders.listFolder + "/" + kListFileName;
}

// The page number comes from a counter that grows with each record, so opening the same page twice
// gives two different numbers.
std::unique_ptr<PageLayoutRecord> _CWorkSpaceManager::NewRecord(const std::string& name) {
  auto record = std::make_unique<PageLayoutRecord>();
  record->lines.reserve(199);
  record->panes.reserve(99);
  record->name = name;
  record->nPageNumber = ++m_nPageCount;
  return record;
}

// The old page's windows are closed while its record still exists. The quotation group is cleared
// as well, so a caller opening a quotation page must set it afterwards.
void _CWorkSpaceManager::MakeCurrent(std::unique_ptr<PageLayoutRecord> record) {
  ClosePanes();
  m_pCurWorkSpace = std::move(record);
  m_strQuotationGroup.clear();
}

// Ids keep counting across pages, so a pane of a new page does not get the id of one just closed.
PaneWindowPlace _CWorkSpaceManager::NextPlace() { return {m_pOwnerWnd, m_nNextPaneId++}; }

// Gives the owner window a word, with a page or group name as payload when there is one, and
// returns its answer. Without an owner the answer is 0, which callers pass on as their own result.
std::intptr_t _CWorkSpaceManager::SendWord(const char* word, const std::string* name) {
  if (!m_pOwnerWnd) return 0;
  WindowMessage message(WND_PAGE_STORE_WORDS, 0, word);
  if (name) message.payload = *name;
  return WindowBus::Instance().Send(m_pOwnerWnd, message);
}

// Loads the lists and opens one page. In the normal mode true means that a saved tab was opened
// and false that the two default pages were set up; in the replay mode the result tells whether
// the start page has a file.
bool _CWorkSpaceManager::ReadWorkSpaceList() {
  // Drops the open page without saving it; a caller that wants it kept must save first.
  ClearWorkSpaces();
  Json::Value root;
  const std::string listPath = ListFilePath();
  const bool listRead = !listPath.empty() && Json_ReadFile(listPath, root) && root.isObject();
  std::string showing;
  if (listRead) {
    const auto take = [](const Json::Value& array, std::vector<std::string>& into) {
      for (const Json::Value& item : array) {
        if (!item.isString() || item.asString() == kPagePlayback) continue;
        const std::string refusal = WorkSpace_NameRefusal(item.asString());
        if (!refusal.empty()) {
          Log_Default("_CWorkSpaceManager::ReadWorkSpaceList", "页面名称不能作文件名,已跳过: %s (%s)",
                      item.asString().c_str(), refusal.c_str());
          continue;
        }
        into.push_back(item.asString());
      }
    };
    take(root["all_workSpace"], m_arryWorkSpace);
    take(root["show_workSpace"], m_arryWorkSpaceShow);
    showing = root["showingSpace"].isString() ? root["showingSpace"].asString() : std::string();
    m_strShowingGroup = root["showingGroup"].isString() ? root["showingGroup"].asString() : std::string();
    // The playback page is not in the lists, so the first tab takes its place.
    if (showing == kPagePlayback) showing = m_arryWorkSpaceShow.empty() ? std::string() : m_arryWorkSpaceShow.front();
  }
  std::string all;
  for (const std::string& name : m_arryWorkSpace) all += (all.empty() ? "" : ",") + name;
  Log_Default("_CWorkSpaceManager::ReadWorkSpaceList", "所有页面-%s", all.c_str());

  // Returns ahead of the clean-up below, so the replay mode deletes no page files. The file test
  // follows the read: a start page just set aside as ".bad" counts as missing.
  if (m_folders.replayStart) {
    ReadWorkSpace(kPageReplayStart);
    std::error_code ec;
    return fs::is_regular_file(PageFilePath(kPageReplayStart), ec);
  }

  // The clean-up depends on a list that was really read. After a failed read m_arryWorkSpace is
  // empty, and each page file would look like an orphan and be deleted.
  if (listRead) {
    // Orphan clean-up: a page file no page names goes; a page without a file goes.
    std::vector<std::string> kept;
    // Two levels up from the list file is the user's folder, where the page folder lies beside the
    // list folder.
    const fs::path folder = fs::path(listPath).parent_path().parent_path() / m_folders.pageFolder;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
      const std::string file = it->path().filename().string();
      // At least one character must stand before ".json". A file set aside as "a.json.bad" does
      // not end that way and survives the clean-up.
      if (file.size() <= 5 || file.compare(file.size() - 5, 5, ".json") != 0) continue;
      std::error_code typeError;
      if (!it->is_regular_file(typeError)) continue;
      const std::string name = file.substr(0, file.size() - 5);
      if (Contains(m_arryWorkSpace, name)) {
        kept.push_back(name);
        continue;
      }
      std::error_code removeError;
      fs::remove(it->path(), removeError);
      Log_Default("_CWorkSpaceManager::ReadWorkSpaceList", "2删除页面-%s", name.c_str());
    }
    // Names without a page file leave both lists, so a tab and its page disappear together.
    const auto dropUnkept = [&kept](std::vector<std::string>& names) {
      std::erase_if(names, [&kept](const std::string& n) { return !Contains(kept, n); });
    };
    dropUnkept(m_arryWorkSpace);
    dropUnkept(m_arryWorkSpaceShow);
  }

  if (!m_arryWorkSpaceShow.empty()) {
    // A showing name that lost its tab (dropped, hidden) opens the first tab instead.
    ReadWorkSpace(Contains(m_arryWorkSpaceShow, showing) ? showing : m_arryWorkSpaceShow.front());
    return true;
  }
  // The K-line page is made and opened at once. The list page just gets its names here; its pane
  // is made by ReadWorkSpace when it is first opened, since it has no file yet.
  addNewWorkSpace(kPageDefaultKline, -2, 0, 0, 0, 0);
  m_arryWorkSpace.push_back(kPageDefaultList);
  m_arryWorkSpaceShow.push_back(kPageDefaultList);
  return false;
}

// Returns 1 when the list was written and 0 when not. The playback page is left out of both arrays
// and of the showing name.
int _CWorkSpaceManager::SaveWorkSpaceList() {
  Json::Value root(Json::objectValue);
  root["all_workSpace"] = Json::Value(Json::arrayValue);
  root["show_workSpace"] = Json::Value(Json::arrayValue);
  for (const std::string& name : m_arryWorkSpace) {
    if (name != kPagePlayback) root["all_workSpace"].append(name);
  }
  for (const std::string& name : m_arryWorkSpaceShow) {
    if (name != kPagePlayback) root["show_workSpace"].append(name);
  }
  std::string showing = m_pCurWorkSpace && m_pCurWorkSpace->name != kPagePlayback ? m_pCurWorkSpace->name : "";
  // An open page that is not a tab, such as a quotation page, cannot be named as showing, so the
  // first tab is. Without tabs the name is written as it is.
  if (!Contains(m_arryWorkSpaceShow, showing) && !m_arryWorkSpaceShow.empty()) showing = m_arryWorkSpaceShow.front();
  root["showingSpace"] = showing;
  // A market group's quotation page is never saved, but which one was shown is kept.
  if (m_pCurWorkSpace && !m_strQuotationGroup.empty() && m_pCurWorkSpace->name == m_strQuotationGroup)
    root["showingGroup"] = m_strQuotationGroup;

  // The replay program keeps its list beside its pages, never over the terminal's.
  std::string path = ListFilePath();
  // Swaps the list folder for the page folder under the same user folder and keeps the file name.
  if (!path.empty() && m_folders.replayStart) {
    path = (fs::path(path).parent_path().parent_path() / m_folders.pageFolder / kListFileName).string();
  }
  std::error_code ec;
  if (!path.empty()) fs::create_directories(fs::path(path).parent_path(), ec);
  if (path.empty() || !Json_WriteFile(path, root)) {
    Log_Default("_CWorkSpaceManager::SaveWorkSpaceList", "页面列表保存失败: %s", path.c_str());
    return 0;
  }
  return 1;
}

int _CWorkSpaceManager::addNewWorkSpace(const std::string& name, int type, int left, int top, int right, int bottom) {
  const std::string refusal = WorkSpace_NameRefusal(name);
  if (!refusal.empty()) {
    Log_Default("_CWorkSpaceManager::addNewWorkSpace", "新建页面被拒绝-%s: %s", name.c_str(), refusal.c_str());
    return 0;
  }
  // Has to come first: CreateWorkSpaceLayout and MakeCurrent both close the open page's panes,
  // after which there would be nothing left to save. The save's result does not stop the new page.
  SaveWorkSpace(false);
  auto record = NewRecord(name);
  CreateWorkSpaceLayout(*record, type, left, top, right, bottom);
  m_arryWorkSpace.push_back(name);
  m_arryWorkSpaceShow.push_back(name);
  MakeCurrent(std::move(record));
  // Runs after MakeCurrent because CreateGraphPane works on the current page and does nothing if
  // pane 0 does not exist.
  if (type == -2) CreateGraphPane(0, 2, 1, 60, false, "中金所", "rbZL");
  Log_Default("_CWorkSpaceManager::addNewWorkSpace", "新建页面-%s", name.c_str());
  return 1;
}

// ClosePanes empties the current page, not the record given, unless they are the same. Filling
// comes second, so it would not be wiped in that case either.
bool _CWorkSpaceManager::CreateWorkSpaceLayout(PageLayoutRecord& record, int type, int left, int top, int right,
                                               int bottom) {
  ClosePanes();
  WorkSpace_FillLayout(record, type, left, top, right, bottom);
  return true;
}

// The new record becomes current before the file is looked at, so whichever way the read ends
// there is a current page: the file's panes, or a single default one.
void _CWorkSpaceManager::ReadWorkSpace(const std::string& name) {
  MakeCurrent(NewRecord(name));
  PageLayoutRecord& page = *m_pCurWorkSpace;
  const std::string path = PageFilePath(name);
  std::error_code ec;
  bool unreadable = false;
  if (!path.empty() && fs::exists(path, ec)) {
    Json::Value root;
    std::vector<LinePoint> lines;
    std::vector<FilePane> panes;
    // Holds when the file cannot be read as an object; ReadPageFile puts its own reason here when
    // it refuses the content.
    std::string why = "not a JSON object";
    if (Json_ReadFile(path, root) && root.isObject() && ReadPageFile(root, lines, panes, why)) {
      page.lines = std::move(lines);
      // Windows are made after the whole file has passed, so a refused page leaves no half-built
      // panes behind. The first pane gets the focus, and an empty pane gets no window.
      for (std::size_t m = 0; m < panes.size(); ++m) {
        FilePane& from = panes[m];
        PaneRect pane;
        pane.nLeft = from.left;
        pane.nTop = from.top;
        pane.nRight = from.right;
        pane.nBottom = from.bottom;
        pane.nKind = from.kind;
        pane.bFocus = m == 0;
        if (from.kind == PANE_LIST) pane.pWnd = m_factory->MakeList(from.object, NextPlace());
        if (from.kind == PANE_GRAPH) pane.pWnd = m_factory->MakeGraphFromPage(from.object, NextPlace());
        page.panes.push_back(std::move(pane));
      }
      return;
    }
    // Kept aside, so the default page's next save does not overwrite it.
    std::error_code moveError;
    // Renaming replaces a ".bad" file left from an earlier failure, so the latest one is kept.
    fs::rename(path, path + ".bad", moveError);
    Log_Default("_CWorkSpaceManager::ReadWorkSpace", "页面文件无法使用,已另存为%s.json.bad: %s", name.c_str(),
                why.c_str());
    unreadable = true;
  }
  // Reached by a page without a file as well as by a refused one. The pane must be in place before
  // CreateListPane or CreateGraphPane, which fill an existing pane and do not add one.
  PaneRect pane;
  pane.bFocus = true;
  page.panes.push_back(std::move(pane));
  if (name == kPageDefaultList) {
    CreateListPane();
  } else {
    CreateGraphPane(0, 2, 1, 60, false, "中金所", "rbZL");
  }
  // The user is told once for each manager object, however many pages fail. The flag is set before
  // the box opens, so another failing read while it is up does not open a second one.
  if (unreadable && !m_bToldUnreadable) {
    m_bToldUnreadable = true;
    Prompt_MessageBox(nullptr, kPageUnreadableText, "温馨提示", MB_OK);
  }
}

// Returns 1 when written, 0 when the page is not one to save and -1 when writing failed. Without a
// tab a page is not saved, which leaves out quotation pages whose group is not also a tab.
int _CWorkSpaceManager::SaveWorkSpace(bool markModified) {
  if (!m_pCurWorkSpace || m_pCurWorkSpace->name == kPagePlayback ||
      !Contains(m_arryWorkSpaceShow, m_pCurWorkSpace->name)) {
    return 0;
  }
  const PageLayoutRecord& page = *m_pCurWorkSpace;
  Json::Value root(Json::objectValue);
  root["version_number"] = 1;
  root["space_name"] = page.name;
  root["arryLinePoint"] = Json::Value(Json::arrayValue);
  for (const LinePoint& line : page.lines) {
    Json::Value point(Json::arrayValue);
    // The order must match ReadPageFile: x1, y1, x2, y2 for a line, then left, top, right, bottom,
    // kind for a pane.
    for (int v : {line.x1, line.y1, line.x2, line.y2}) point.append(v);
    Json::Value item(Json::objectValue);
    item["linePoint"] = std::move(point);
    root["arryLinePoint"].append(std::move(item));
  }
  root["arryRectLine"] = Json::Value(Json::arrayValue);
  for (const PaneRect& pane : page.panes) {
    Json::Value rect(Json::arrayValue);
    for (int v : {pane.nLeft, pane.nTop, pane.nRight, pane.nBottom, pane.nKind}) rect.append(v);
    // The object is the sixth element and is written for graph and list panes; a pane without a
    // window writes null in its place.
    if (pane.nKind == PANE_GRAPH || pane.nKind == PANE_LIST) rect.append(pane.pWnd ? pane.pWnd->PaneObject() : Json::Value());
    Json::Value item(Json::objectValue);
    item["rectLine"] = std::move(rect);
    root["arryRectLine"].append(std::move(item));
  }
  const std::string path = PageFilePath(page.name);
  std::error_code ec;
  if (!path.empty()) fs::create_directories(fs::path(path).parent_path(), ec);
  if (path.empty() || !Json_WriteFile(path, root)) {
    Log_Default("_CWorkSpaceManager::SaveWorkSpace", "页面保存失败-%s", page.name.c_str());
    return -1;
  }
  // A page file missing from the full list would be taken for an orphan and deleted at the next
  // ReadWorkSpaceList.
  if (!Contains(m_arryWorkSpace, page.name)) m_arryWorkSpace.push_back(page.name);
  if (markModified) File_SetConfigModify(CFuturesInstrumentInfo::GetUserId(), path);
  return 1;
}

// Saving has to precede opening, since both ways of opening close the current page's panes. With
// savedPage false the name is a market group, not a page file.
void _CWorkSpaceManager::SwitchWorkSpace(const std::string& name, bool saveFirst, bool savedPage) {
  if (saveFirst) SaveWorkSpace(false);
  if (savedPage) {
    ReadWorkSpace(name);
  } else {
    OpenQuotationWorkSpace(name);
  }
}

// The page starts with one empty pane, and the owner window is asked to put the quotation in it.
// The group is stored after MakeCurrent, which clears it, and before the word, so the handler
// finds both the page and its group in place.
void _CWorkSpaceManager::OpenQuotationWorkSpace(const std::string& group) {
  auto record = NewRecord(group);
  record->panes.emplace_back();
  MakeCurrent(std::move(record));
  m_strQuotationGroup = group;
  SendWord("ADD_QUOTATION", &group);
}

void _CWorkSpaceManager::CreateGraphPane(int pane, int dataMode, int cycleValue, int cycleUnit, bool groupFlag,
                                         const std::string& groupName, const std::string& code) {
  // A pane index outside the current page is ignored without a message, so callers cannot tell
  // that no window was made.
  if (!m_pCurWorkSpace || pane < 0 || pane >= static_cast<int>(m_pCurWorkSpace->panes.size())) return;
  GraphPaneRequest request{dataMode, cycleValue, cycleUnit, groupFlag, groupName, code};
  PaneRect& target = m_pCurWorkSpace->panes[pane];
  target.pWnd = m_factory->MakeGraph(request, NextPlace());
  target.nKind = PANE_GRAPH;
}

void _CWorkSpaceManager::CreateGraphPaneFromJson(int pane, int dataMode, const Json::Value& object,
                                                 const std::string& code) {
  if (!m_pCurWorkSpace || pane < 0 || pane >= static_cast<int>(m_pCurWorkSpace->panes.size())) return;
  PaneRect& target = m_pCurWorkSpace->panes[pane];
  // Same range rule as CreateGraphPane, but the window is made from a given object and not from a
  // request.
  target.pWnd = m_factory->MakeGraphFromPlayback(dataMode, object, code, NextPlace());
  target.nKind = PANE_GRAPH;
}

// Fills the first pane, whatever it held. The null object carries no contracts from a page file.
void _CWorkSpaceManager::CreateListPane() {
  if (!m_pCurWorkSpace || m_pCurWorkSpace->panes.empty()) return;
  PaneRect& target = m_pCurWorkSpace->panes.front();
  target.pWnd = m_factory->MakeList(Json::Value(), NextPlace());
  target.nKind = PANE_LIST;
}

// Empties the current page but keeps its record, so pane indices held by a caller are no longer
// valid afterwards. Without a current page it does nothing and still returns 1.
int _CWorkSpaceManager::ClosePanes() {
  if (!m_pCurWorkSpace) return 1;
  CPublicDefine& ui = CPublicDefine::GetInstance();
  // The flag stays off until windows and lists are gone, so charts are not asked to take ticks
  // halfway through being closed.
  ui.SetChartsTakeTicks(false);
  for (PaneRect& pane : m_pCurWorkSpace->panes) {
    // The window is destroyed while its object still exists; the object is released after that.
    pane.DestroyPaneWindow();
    pane.pWnd.reset();
  }
  m_pCurWorkSpace->lines.clear();
  m_pCurWorkSpace->panes.clear();
  ui.SetChartsTakeTicks(true);
  return 1;
}

// Nothing is saved here. Afterwards there is no current page, and the pane functions return at
// once.
int _CWorkSpaceManager::CloseCurrentWorkSpace() {
  ClosePanes();
  m_pCurWorkSpace.reset();
  return 1;
}

void _CWorkSpaceManager::ClearWorkSpaces() {
  if (m_pCurWorkSpace) CloseCurrentWorkSpace();
  m_arryWorkSpace.clear();
  m_arryWorkSpaceShow.clear();
}

// Returns 0 when the old name is unknown, the new one is refused or taken, or the file cannot be
// renamed. On success the result is the owner window's answer, which is 0 without an owner.
int _CWorkSpaceManager::RenameWorkSpace(const std::string& oldName, const std::string& newName) {
  const auto entry = std::find(m_arryWorkSpace.begin(), m_arryWorkSpace.end(), oldName);
  if (entry == m_arryWorkSpace.end()) return 0;
  const std::string refusal = WorkSpace_NameRefusal(newName);
  if (!refusal.empty() || Contains(m_arryWorkSpace, newName)) {
    Log_Default("_CWorkSpaceManager::RenameWorkSpace", "页面改名被拒绝-%s: %s", newName.c_str(),
                refusal.empty() ? "页面名称已存在" : refusal.c_str());
    return 0;
  }
  const std::string from = PageFilePath(oldName);
  const std::string to = PageFilePath(newName);
  std::error_code ec;
  // The file is renamed before the lists, so a failure leaves names and files in step. A page not
  // saved yet has no file and is renamed in the lists alone.
  if (!from.empty() && fs::exists(from, ec)) {
    fs::rename(from, to, ec);
    if (ec) {
      Log_Default("_CWorkSpaceManager::RenameWorkSpace", "页面文件改名失败-%s: %s", oldName.c_str(),
                  ec.message().c_str());
      return 0;
    }
  }
  *entry = newName;
  // The open record must follow, or SaveWorkSpace would not find its name among the tabs and would
  // skip the page.
  if (m_pCurWorkSpace && m_pCurWorkSpace->name == oldName) m_pCurWorkSpace->name = newName;
  std::replace(m_arryWorkSpaceShow.begin(), m_arryWorkSpaceShow.end(), oldName, newName);
  const std::string renamed = *entry;
  return static_cast<int>(SendWord("MODIFYNAME_SHOW", &renamed));
}

// Changes no list itself: the owner window gets the word and its answer is returned. An unknown
// page gives 0.
int _CWorkSpaceManager::ShowWorkSpace(const std::string& name) {
  if (!Contains(m_arryWorkSpace, name)) return 0;
  return static_cast<int>(SendWord("ADD_SHOW", &name));
}

int _CWorkSpaceManager::HideWorkSpace(const std::string& name) {
  // At least one tab must remain, so the last one is refused with a message before any word is
  // sent.
  if (m_arryWorkSpaceShow.size() == 1 && m_arryWorkSpaceShow.front() == name) {
    Prompt_MessageBox(nullptr, "无法移除唯一显示工作区！", "温馨提示", MB_OK);
    return 0;
  }
  if (!Contains(m_arryWorkSpaceShow, name)) return 0;
  const std::string word = name;  // the main window may change the list while it handles the word
  return static_cast<int>(SendWord("DEL_SHOW", &word));
}

bool _CWorkSpaceManager::DeleteWorkSpace(const std::string& name) {
  if (m_arryWorkSpaceShow.size() == 1 && m_arryWorkSpaceShow.front() == name) {
    Prompt_MessageBox(nullptr, "无法删除唯一显示工作区！", "温馨提示", MB_OK);
    return false;
  }
  const std::string page = name;  // `name` may be an entry of a list that changes below
  // The result is not used, since a page that is not a tab can be deleted as well.
  HideWorkSpace(page);
  if (!Contains(m_arryWorkSpace, page)) return false;
  SendWord("DEL_NOSHOW", &page);
  // Looked up afresh, because the handler of the word may already have taken the entry out or
  // moved the others.
  const auto entry = std::find(m_arryWorkSpace.begin(), m_arryWorkSpace.end(), page);
  if (entry != m_arryWorkSpace.end()) m_arryWorkSpace.erase(entry);
  deleteSpaceFile(page);
  return true;
}

// The result is 0 in every case; a log line is the sign that a file was really removed.
int _CWorkSpaceManager::deleteSpaceFile(const std::string& name) {
  const std::string path = PageFilePath(name);
  std::error_code ec;
  if (!path.empty() && fs::remove(path, ec)) {
    Log_Default("_CWorkSpaceManager::deleteSpaceFile", "删除页面-%s", name.c_str());
  }
  return 0;
}

int _CWorkSpaceManager::PageList_MovePage(const std::string& name, int offset) {
  const auto found = std::find(m_arryWorkSpaceShow.begin(), m_arryWorkSpaceShow.end(), name);
  if (found == m_arryWorkSpaceShow.end()) return 0;
  const long p = found - m_arryWorkSpaceShow.begin();
  // A positive offset moves towards the front. The page changes places with the one at the target:
  // from position 3, offset 1 swaps with 2, and offset 5 is clamped from -2 to 0, so 3 and 0
  // change places while 1 and 2 stay. The name was found, so the list is not empty and the clamp's
  // range is valid.
  const long q = std::clamp(p - offset, 0L, static_cast<long>(m_arryWorkSpaceShow.size()) - 1);
  std::swap(m_arryWorkSpaceShow[p], m_arryWorkSpaceShow[q]);
  return static_cast<int>(SendWord("MOVE_SHOW", nullptr));
}
