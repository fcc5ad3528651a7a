// CloudPolicyListCache: the editor's one list of the user's cloud strategies,
// filled from the cloud service's list when the open dialog builds its page
// 云端策略 and read by the upload and history commands. Each entry holds the
// strategy's cloud id as decimal text, a spare text, the title and the code
// (empty until downloaded). Entries are found by title (first match, byte for
// byte) or by id text. Window thread only.
#pragma once

#include <string>
#include <vector>

struct CloudPolicyEntry {
  std::string id;      // the cloud id, decimal text
  std::string second;  // unused by the editor, kept with a download
  std::string title;
  std::string code;
};

class CloudPolicyListCache {
 public:
  static CloudPolicyEntry MakeEntry(std::string id, std::string second, std::string title, std::string code) {
    return CloudPolicyEntry{std::move(id), std::move(second), std::move(title), std::move(code)};
  }

  void Clear() { m_entries.clear(); }
  void Append(CloudPolicyEntry entry) { m_entries.push_back(std::move(entry)); }
  // The first entry of that title; null when none.
  const CloudPolicyEntry* FindByTitle(const std::string& title) const;
  // Removes the first entry of that title; false when none.
  bool RemoveByTitle(const std::string& title);
  // The first entry with the downloaded entry's id takes its second text,
  // title and code; nothing changes when no entry has that id.
  void StoreDownloaded(const CloudPolicyEntry& downloaded);
  std::vector<std::string> Titles() const;
  const std::vector<CloudPolicyEntry>& Entries() const { return m_entries; }

  // An entry's id text as an integer: leading blanks and a sign allowed, the
  // digits that follow taken, the rest ignored; 0 for none.
  static long long IdOf(const std::string& idText);

 private:
  std::vector<CloudPolicyEntry> m_entries;
};
