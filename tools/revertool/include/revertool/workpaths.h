// The roll-back tool's ground: the program folder, the named paths under it
// (`WorkPath2`), the file-tree helpers and the reader of the main program's
// name. Paths use "/"; a "\" given is turned into one.
#pragma once

#include <memory>
#include <string>

// The installation folder the tool works in, ending in "/": the program's
// folder (plat::ProgramDir, which --dir points elsewhere).
std::string Path_GetProgramDir();

// The process-wide table of names (compared byte for byte) to paths relative
// to the root. Filled on the main thread before the roll-back thread starts.
class WorkPath2 {
 public:
  static WorkPath2& Instance();
  void SetRoot(const std::string& root);
  std::string GetRoot() const;
  // 0 added; -1 when the name is there already (its path stays).
  int Register(const std::string& name, const std::string& relative);
  // The root joined with the name's path; "" for an unknown or empty name.
  std::string GetPath(const std::string& name) const;
  // base + "/" + relative, separators made "/", one trailing "/" taken off each.
  static std::string Join(std::string base, std::string relative);

  struct Impl;

 private:
  WorkPath2();
  std::shared_ptr<Impl> m_impl;
};

// The tool's ten names: "revertool.log", "update.json", the main program,
// "backup", "System", "HisData", "DevTools", "新版本包", "update_package",
// "hynum.html".
void WorkPath2_RegisterTool(const std::string& mainProgram);

// Every level of `folder` made from the left: 0, or -1 when one cannot be or
// the path is longer than 256 bytes (the levels made before it stay).
int File_MakeDirs(const std::string& folder);
// 1 when the tree is gone (or was not there), 0 when it could not be removed.
int File_DeleteTree(const std::string& path);
// 1 renamed, 0 failed.
int File_RenameTree(const std::string& from, const std::string& to);
// "strAppName" of config/sysconfig.json under the program folder: true with
// `name` set ("" when the key is missing); false, `name` unchanged, when the
// file cannot be read or is no JSON object.
bool Cfg_ReadAppName(std::string& name);
