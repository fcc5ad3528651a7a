// The editor's constant tables and the addresses of its cloud services.
//
// The addresses are built once, at start, from two bases: the code library's
// (ends in "/api") and the cloud strategy store's (ends in "/"). Both point at
// the local debug server 127.0.0.1:8002 when the file
// "mark.editor_server_debug" lies in the working folder at start (a switch for
// developers: it sends all cloud and code traffic to that port), else at the
// code-library server of the setting "CodeLibraryServer" (sysset.json; a host,
// host:port or URL), by default the built-in business host. Made or deleted
// while the editor runs, the marker changes nothing.
#pragma once

#include <string>
#include <vector>

#include "documents/formula_store.h"

// A strategy kind's text is PolicyKindNames[kind - 3] (kinds 3 and 4 only).
inline constexpr const auto& PolicyKindNames = kPolicyKindNames;
// The chart place: index 0 the main chart, 1 a sub-chart.
inline constexpr const auto& PolicyChartPlaceNames = kPolicyChartPlaceNames;
// The category list's columns and their widths in pixels.
const std::vector<std::string>& PolicyTypeListColumns();
const std::vector<int>& PolicyTypeListColumnWidths();

// The text of a strategy kind ("" for a kind other than 3 or 4).
std::string EditorTables_KindText(int kind);
// The chart place of a main-chart flag (1 main chart, 0 a sub-chart), and back:
// the main chart's text gives 1, any other text 0.
std::string EditorTables_ChartPlaceText(int isMain);
int EditorTables_ChartPlaceFlag(const std::string& text);

inline constexpr const char* kEditorServerDebugMark = "mark.editor_server_debug";
inline constexpr const char* kEditorDebugServer = "http://127.0.0.1:8002";

struct EditorServiceUrls {
  bool debugServer = false;      // the marker was there at start
  std::string codeLibraryBase;   // CodeSync_GetApiBaseUrl: ends in "/api"
  std::string cloudPolicyBase;   // CloudPolicy_GetServerUrl: ends in "/"

  std::string UserCodeUrl_Create;
  std::string UserCodeUrl_Update;
  std::string UserCodeUrl_Delete;
  std::string UserCodeUrl_ServerAlive;
  std::string UserCodeUrl_GetClientMissedIds;
  std::string UserCodeUrl_GetClientMissedData;
  std::string UserCodeUrl_GetServerMissedIds;
  std::string UserCodeUrl_SetServerMissedData;
  std::string CommonCodeUrl;
  std::string CloudPolicyUrl_Create;
  std::string CloudPolicyUrl_Read;
  std::string CloudPolicyUrl_ListByUser;  // the user id follows directly, then "&&format=json"
  std::string CloudPolicyUrl_History;
  std::string CloudPolicyUrl_Delete;

  // Every address above, for a look at all of them.
  std::vector<const std::string*> All() const;
};

// Builds the addresses, the marker looked for in `workingFolder` (the current
// working folder when empty). A folder the editor cannot write is looked in
// all the same; one it cannot search counts as a folder without the marker.
EditorServiceUrls EditorServiceUrls_Build(const std::string& workingFolder = {});
