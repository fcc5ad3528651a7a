// The evaluation road as drive steps (the drive player's file, ui/drive_player.h):
// what a strategy writer does in the evaluation window, for the demo's road
// and the program's own road test (apps/scorecard's ScorecardRoad). MaCross added twice through 智能加载 and the dialog library's
// pickers (rb2505, 1 分钟 and 5 分钟), the list saved as configuration "双均线",
// emptied (全删除) and loaded again, K线评测 over the range the window opened
// with, the results laid out and pictured, 保存评测记录, the record browser
// listing the two records, 组合优化 on them (their one combination shown at
// once), MaCross published for rent, the window closed.
#pragma once

#include <json/json.h>

#include <string>
#include <vector>

#include "platform/fileio.h"
#include "platform/json.h"

struct ScorecardRoadFiles {
  std::string results;      // the window's layout once the run ended (drive "layout")
  std::string combination;  // the combination window's layout
  // Pictures of the window, the record browser and the combination window; "" none.
  std::string windowShot, recordsShot, combinationShot;
};

inline std::string Scorecard_RoadSteps(const ScorecardRoadFiles& files) {
  const auto shot = [](const std::string& file, const char* window) {
    return file.empty() ? std::string() : "screenshot " + file + " " + window + "\n";
  };
  // 智能加载 through the set-up's pickers: MaCross, rb2505 (the list's second
  // entry after 螺纹钢主连), `minutes` minutes, 设 置; the row listed.
  const auto add = [](int minutes) {
    return "press list5\n"
           "wait-window CAutoTradeDlg\n"
           "press button8224\n"
           "item SelectIndexTree MaCross\n"
           "press SelectIndexOk\n"
           "wait-text edit8203 MaCross\n"
           "press button8202\n"
           "type code rb2505\n"
           "click list 1\n"
           "press ok\n"
           "wait-text edit8201 rb2505\n"
           "type edit8222 " + std::to_string(minutes) + "\n"
           "press button8220\n"
           "wait-text c11300 " + std::to_string(minutes) + " 分钟\n";
  };
  return "wait-window CScorecardDlg 30000\n" + add(1) + add(5) +
         // 保存配置 "双均线", 全删除, 加载配置 of its row.
         "press list6\n"
         "wait-window CInputConfigNameDlg\n"
         "type c8351 双均线\n"
         "answer ok 保存配置成功\n"
         "press c8360\n"
         "press list2\n"
         "wait-gone c11300 MaCross\n"
         "press list7\n"
         "wait-window CLoadModelConfigDlg\n"
         "wait-text c125 双均线\n"
         "click c125 0\n"
         "press c8362\n"
         "wait-text c11300 5 分钟\n"
         "wait-text c11300 1 分钟\n"
         // K线评测; the first strategy's results on view.
         "press c7656\n"
         "wait-enabled c7656 180000\n"
         "wait-text c11301 MaCross\n"
         "layout " + files.results + " CScorecardDlg\n" +
         shot(files.windowShot, "CScorecardDlg") +
         // 保存评测记录, then the dialog library's record browser.
         "answer ok 评测记录\n"
         "press c7663\n"
         "press c7665\n"
         "wait-window Veltra评测记录\n"
         "wait-rows EvaRecordList 2\n" +
         shot(files.recordsShot, "Veltra评测记录") +
         "close Veltra评测记录\n"
         // 组合优化: two records, their one combination shown at once.
         "press c7668\n"
         "wait-window CPolicyGroupDlg\n"
         "wait-text GroupList 组合1\n"
         "layout " + files.combination + " CPolicyGroupDlg\n" +
         shot(files.combinationShot, "CPolicyGroupDlg") +
         "close CPolicyGroupDlg\n"
         // 发布出租出售信息: MaCross offered for rent, the confirmation answered.
         "press c7661\n"
         "wait-window CDlgPolicyPubEditor\n"
         "type c1013 MaCross\n"
         "type c1006 rb\n"
         "choose c1005 日内\n"
         "choose c1007 趋势\n"
         "choose c1008 出租\n"
         "type c1015 100\n"
         "type c1017 200\n"
         "type c1014 双均线交叉\n"
         "press c1011\n"
         "answer ok 策略发布\n"
         "press c1018\n"
         "wait-log 策略发布 30000\n"
         "close CScorecardDlg\n";
}

// The rows of table `name` in the file of a drive "layout" step (none when
// the file does not read or holds no such table).
inline std::vector<std::vector<std::string>> Scorecard_LayoutRows(const std::string& file, const std::string& name) {
  std::vector<std::vector<std::string>> rows;
  Json::Value root;
  if (!plat::ParseJson(plat::ReadWholeFile(file).value_or(""), root) || !root.isObject()) return rows;
  for (const Json::Value& widget : root["widgets"]) {
    if (widget["name"].asString() != name) continue;
    for (const Json::Value& row : widget["rows"]) {
      std::vector<std::string> cells;
      for (const Json::Value& cell : row) cells.push_back(cell.asString());
      rows.push_back(cells);
    }
  }
  return rows;
}

// The value beside `label` in a result grid's rows (its labels begin with a blank).
inline std::string Scorecard_GridValue(const std::vector<std::vector<std::string>>& rows, const std::string& label) {
  for (const auto& row : rows)
    if (row.size() >= 2 && row[0] == " " + label) return row[1];
  return {};
}
