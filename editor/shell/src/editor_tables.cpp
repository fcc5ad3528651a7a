// The editor's tables and service addresses (see editor_tables.h).
#include "editor/shell/editor_tables.h"

#include <filesystem>
#include <system_error>

#include "foundation/install.h"

// Built on the first call and kept until exit, so the reference stays valid. The widths in
// PolicyTypeListColumnWidths go with these columns by position: 50 for the first, 350 for the
// second.
const std::vector<std::string>& PolicyTypeListColumns() {
  static const std::vector<std::string> columns{"序号", "分类名"};
  return columns;
}

const std::vector<int>& PolicyTypeListColumnWidths() {
  static const std::vector<int> widths{50, 350};
  return widths;
}

// Kinds 3 and 4 map to names 0 and 1; other kinds give an empty text instead of an index outside
// the table.
std::string EditorTables_KindText(int kind) { return kind == 3 || kind == 4 ? PolicyKindNames[kind - 3] : ""; }

// Only 1 selects the first name; 0 and other values select the second.
std::string EditorTables_ChartPlaceText(int isMain) { return PolicyChartPlaceNames[isMain == 1 ? 0 : 1]; }

// Reverses EditorTables_ChartPlaceText by exact comparison: the first name gives 1, and any other
// text, even an unknown one, gives 0.
int EditorTables_ChartPlaceFlag(const std::string& text) { return text == PolicyChartPlaceNames[0] ? 1 : 0; }

// The pointers lead into this object's own members, so they must not be used after it is
// destroyed.
std::vector<const std::string*> EditorServiceUrls::All() const {
  return {&UserCodeUrl_Create,           &UserCodeUrl_Update,
          &UserCodeUrl_Delete,           &UserCodeUrl_ServerAlive,
          &UserCodeUrl_GetClientMissedIds, &UserCodeUrl_GetClientMissedData,
          &UserCodeUrl_GetServerMissedIds,
          &UserCodeUrl_SetServerMissedData, &CommonCodeUrl,
          &CloudPolicyUrl_Create,        &CloudPolicyUrl_Read,
          &CloudPolicyUrl_ListByUser,    &CloudPolicyUrl_History,
          &CloudPolicyUrl_Delete};
}

namespace {

// The production code-library server: "scheme://host[:port]" without a trailing "/".
std::string ProductionServer() {
  std::string server = File_GetConfigValue("CodeLibraryServer");
  if (server.empty()) server = File_GetBuiltinBusinessHost();
  if (server.find("://") == std::string::npos) server = "http://" + server;
  while (!server.empty() && server.back() == '/') server.pop_back();
  return server;
}

}  // namespace

// Picks one server, then derives both bases and all the addresses from it. The choice is made at
// build time, so a debug mark added later has no effect on the returned addresses.
EditorServiceUrls EditorServiceUrls_Build(const std::string& workingFolder) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // An empty folder means the current directory. If that can't be read, the path stays empty and
  // the debug check is skipped; the error_code forms report failure without throwing.
  const fs::path folder = workingFolder.empty() ? fs::current_path(ec) : fs::path(workingFolder);
  EditorServiceUrls u;
  u.debugServer = !folder.empty() && fs::exists(folder / kEditorServerDebugMark, ec);
  const std::string server = u.debugServer ? std::string(kEditorDebugServer) : ProductionServer();
  u.codeLibraryBase = server + "/api";
  u.cloudPolicyBase = server + "/";
  const std::string& code = u.codeLibraryBase;
  const std::string& cloud = u.cloudPolicyBase;
  u.UserCodeUrl_Create = code + "/c";
  u.UserCodeUrl_Update = code + "/u";
  u.UserCodeUrl_Delete = code + "/d";
  u.UserCodeUrl_ServerAlive = code + "/v2/usercode/serveralive/?format=json";
  u.UserCodeUrl_GetClientMissedIds = code + "/v2/usercode/getclientmissedids";
  u.UserCodeUrl_GetClientMissedData = code + "/v2/usercode/getclientmisseddata";
  u.UserCodeUrl_GetServerMissedIds = code + "/v2/usercode/getservermissedids";
  u.UserCodeUrl_SetServerMissedData = code + "/v2/usercode/setservermisseddata";
  u.CommonCodeUrl = code + "/v1/commoncode/?format=json";
  u.CloudPolicyUrl_Create = cloud + "api/v1/cloudpolicy/c";
  u.CloudPolicyUrl_Read = cloud + "api/v1/cloudpolicy/r";
  u.CloudPolicyUrl_ListByUser = cloud + "api/v1/cloudpolicy/?param=title&&user=";
  u.CloudPolicyUrl_History = cloud + "api/v1/cloudpolicy/his";
  u.CloudPolicyUrl_Delete = cloud + "api/v1/cloudpolicy/d";
  return u;
}
