// The user's strategy categories: "PolicyTypeList.json" in system/user/<id>/,
// one JSON object whose members are the categories and whose values are
// arrays of strategy names. A new file holds the category "默认分类" with one
// empty name.
//
// Every operation names its user: without a user (an empty or unsafe id)
// there is no file, and nothing is read or written. The terminal and the
// editor both write the file, through File_SavePolicyTypeList alone, which
// holds an advisory lock (flock) on the user's folder while it writes.
#pragma once

#include <map>
#include <string>
#include <vector>

using PolicyTypeMap = std::map<std::string, std::vector<std::string>>;

inline constexpr const char* kDefaultPolicyType = "默认分类";

// install folder + "system/user/<id>/PolicyTypeList.json"; "" without a user.
std::string File_GetPolicyTypeListPath(const std::string& userId);
// Adds or replaces the categories the file names (created first when
// missing); categories of `map` the file lacks stay. A member that is not an
// array (or null) is skipped; a file that does not parse reads as none.
// 0, or -1 without a user.
int File_ReadPolicyTypeList(PolicyTypeMap& map, const std::string& userId);
// Writes the whole file from the map: names in order, only the first empty
// name of a category, a category without names as one empty name.
// 0, or -1 without a user or when the file could not be written (the
// previous file then stays whole).
int File_SavePolicyTypeList(const PolicyTypeMap& map, const std::string& userId);
// Writes the new file with the default category; 0, or -1 as above.
int File_CreatePolicyTypeList(const std::string& userId);
// Reads the file, removes the first `strategy` that `category` lists and
// writes the whole file back (also when nothing changed). 1, or -1 without a
// user or when the file could not be written.
int File_RemovePolicyTypeMember(const std::string& category, const std::string& strategy,
                                const std::string& userId);

// The one rule of deleting a category while keeping its strategies, which the
// terminal's strategy library and the editor's category editor both apply:
// the category leaves the map and its strategies go to the end of "默认分类"
// (created when missing), after the ones there, in their order; empty names
// and names "默认分类" lists already are not added again. "默认分类" itself
// is never removed. True when the category was removed.
bool File_RemovePolicyType(PolicyTypeMap& map, const std::string& category);

// The category names in the order the lists show them: by the bytes of their
// GBK form.
std::vector<std::string> File_OrderedPolicyTypes(const PolicyTypeMap& map);
