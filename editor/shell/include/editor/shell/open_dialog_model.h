// OpenDialogModel: what the open dialog (OpenDlg, "打开") shows and decides,
// without a window.
//
// - The trees: the user's strategies by category (page 自编的策略) and the
//   system indicators (page 系统指标). The user tree is built from the
//   category file: every category is a root ("默认分类" always the first),
//   its members in file order under it (a member the catalogue no longer
//   holds still shows; one listed twice shows under both); the catalogue's
//   strategy indicators no category lists follow under "默认分类"; a strategy
//   model shows only where a category lists it. An uncompiled indicator
//   carries the mark "（未编译）". The system tree lists "K线" first, then
//   the system catalogue's rows from the last to the first.
// - The page table: which child and which button each page shows.
// - The rows of the two list pages (a header row, then number and name).
// - The cloud list's reply read into the cloud strategy list, titles that
//   cannot become strategy names refused.
// - What "打开" on a tree item means in either mode.
#pragma once

#include <string>
#include <vector>

#include "editor/shell/cloud_policy_cache.h"
#include "editor/shell/grid_table.h"
#include "foundation/policytypes.h"
#include "foundation/scriptdb.h"

inline constexpr const char* kUncompiledMark = "（未编译）";
inline constexpr const char* kSystemRoot = "系统指标";
inline constexpr const char* kKLineName = "K线";

struct OpenTreeNode {
  std::string text;
  std::vector<std::string> children;
};
using OpenTree = std::vector<OpenTreeNode>;

// Pages of the tab control, in order.
enum OpenDlgPage { kPageUser = 0, kPageSystem = 1, kPageCloud = 2, kPageRecent = 3 };
inline constexpr const char* kOpenDlgPageTitles[4] = {"自编的策略", "系统指标", "云端策略", "上次打开"};

struct OpenDlgPageControls {
  bool userTree, systemTree, cloudList, recentList;
  bool deleteButton, checkAllButton, uncheckAllButton, historyButton;
};

enum class OpenDlgMode { Open = 1, PickIndicator = 2 };

// What "打开" on a tree item asks for.
enum class TreeChoice {
  Nothing,          // a root, no selection
  CloseOk,          // the name goes into the result list, the dialog closes with OK
  RefuseUncompiled, // pick mode: "没有编译，不能选择！"
  RefuseFull,       // pick mode: "导入数不允许超过20个。"
  Pick,             // pick mode: the indicator goes to the import list, the dialog stays
};

inline constexpr int kMaxImports = 20;

class OpenDialogModel {
 public:
  // `rows`: the user catalogue's type-3 rows, then the descriptor list's.
  static OpenTree BuildUserTree(const std::vector<ScriptFuncInfo>& rows, const PolicyTypeMap& categories);
  static OpenTree BuildSystemTree(const std::vector<ScriptFuncInfo>& systemRows);
  static OpenDlgPageControls PageControls(int page);

  // Header "", "序号", "策略名" (cloud) or "文件名" (recent), then "", number, name.
  static GridTable CloudRows(const CloudPolicyListCache& cache);
  // The opened-file list's names, the last added first.
  static GridTable RecentRowsOf(const std::vector<std::string>& openedFiles);

  // The item's text cut before the mark (unchanged without it).
  static std::string NameOfItem(const std::string& itemText);
  // `importCount`: the import list's size in pick mode, -1 when the
  // strategy-information window does not exist (the dialog then closes).
  static TreeChoice Choose(OpenDlgMode mode, const std::string& parentText, const std::string& itemText,
                           int importCount);

  // A cloud title that may become a strategy name: not empty, no "|", "/",
  // "\" and no control character.
  static bool IsCloudTitleOk(const std::string& title);
  // Empties the cache and fills it from the list reply ([{id, title}]);
  // elements whose title is refused are left out and their titles appended
  // to `refused`. False when the reply does not parse as an array.
  static bool FillCloudCache(const std::string& reply, CloudPolicyListCache& cache,
                             std::vector<std::string>* refused = nullptr);
};
