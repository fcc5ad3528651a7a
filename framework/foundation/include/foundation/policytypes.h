// The user's strategy categories: "PolicyTypeList.json" in system/user/<id>/,
// one JSON object whose members are the categories and whose values are
// arrays of strategy names. A new file holds the category "默认分类" with one
// empty name.
//
// Every operation names its user: without a user (an empty or unsafe id)
// there is no file, and nothing is read or written.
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
