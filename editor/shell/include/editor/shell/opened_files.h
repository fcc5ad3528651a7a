// COpenedFileJson: the names of the strategies open in the editor, kept per
// user in "system/user/<user>/OpenedFile.json" as {"OpenedFileList": "a|b"}:
// the names joined by "|" in the order they were first added, each once. The
// document adds a name when it opens a strategy, a strategy window removes it
// when the user closes it, and the open dialog offers the list again.
//
// Nothing is cached: each call reads the file again, and adding or removing
// writes it back whole (indented, through a temporary file and a rename), also
// when the list did not change. A file that is missing, or holds something
// that is not that JSON object, reads as an empty list and the next write
// replaces it. A name holding "|" cannot be kept in that format: it is not
// written and a log line says so. Short-lived: made for each use; window thread.
#pragma once

#include <string>
#include <vector>

#include <json/value.h>

class COpenedFileJson {
 public:
  // The user's list; the file is created holding an empty list when it is
  // missing (with the user's folder). A user id that cannot name a folder
  // gives no path: every call then does nothing.
  explicit COpenedFileJson(const std::string& userId);

  // 1 when the name is in the list afterwards (also when it was before);
  // 0 for a name that cannot be kept (empty or holding "|") or a write that failed.
  int AddOpenedFile(const std::string& name);
  // 1 when the file was written (the name, when present, removed once).
  int RemoveOpenedFile(const std::string& name);
  // Appends the names in their order (empty pieces of a hand-edited list kept).
  void GetOpenedFiles(std::vector<std::string>& out);
  // The file's full path ("" without a user).
  const std::string& GetFilePath() const { return m_path; }

 private:
  std::string ReadList();
  bool WriteList(const std::string& list);

  Json::Value m_root;
  std::string m_path;
};
