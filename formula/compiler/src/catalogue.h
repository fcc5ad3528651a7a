// The function catalogue (newFun.json) and the formula.db lookups the
// translator runs while it reads a script.
//
// newFun.json: a root object whose members (taken in name order) are arrays of
// rows; every row value is a string, null/absent (empty) or a boolean. Rows of
// one funcname form one entry with the equivalent names of all its rows.
// formula.db is read through a read-only connection; names are bound as
// statement parameters.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace scriptcc {

struct EqualFunEntry {
  std::string name;
  std::string pre_param;
};

struct FuncCatalogueEntry {
  std::string funcname;
  std::vector<std::string> paraTypes;
  std::vector<std::string> paraNames;
  std::string funcType;
  std::string funcManageType;
  std::string paramManageType;
  std::string returnType;
  std::string retStr;
  std::string preParam;
  std::vector<EqualFunEntry> equalFuns;
};

// Pieces of text between separators; n separators give n + 1 pieces.
void SplitList(const std::string& text, const std::string& sep, std::vector<std::string>& list);

class FuncCatalogue {
 public:
  // Empties the catalogue and loads the file. A missing or unparsable file
  // leaves it empty and succeeds; a value of a wrong JSON type or a root or
  // member of the wrong shape fails with `error` set and the catalogue empty.
  // The file is read at every call, but parsed again only when its text
  // differs from the text loaded last (every compile asks for the catalogue,
  // and the parse costs more than most compiles).
  bool Load(const std::string& path, std::string& error);
  // Loads from JSON text (same rules as Load).
  bool LoadText(const std::string& json, std::string& error);
  void Clear() {
    map_.clear();
    loaded_.reset();
  }

  bool Contains(const std::string& name) const { return map_.count(name) != 0; }
  bool Get(const std::string& name, FuncCatalogueEntry& entry) const;
  const FuncCatalogueEntry* Find(const std::string& name) const;
  bool FindEqualFun(const std::string& name, std::string& funcname, std::string& preParam) const;
  size_t Size() const { return map_.size(); }

 private:
  std::map<std::string, FuncCatalogueEntry> map_;
  // The file text the catalogue holds, and how its load ended.
  struct Loaded {
    std::string text;
    bool ok = true;
    std::string error;
  };
  std::optional<Loaded> loaded_;
};

// One Function row of formula.db as the call translation needs it.
struct FormulaDbFunction {
  std::string funcname;
  int type = 0;
  std::string filename;
  int compiled = 0;
  std::vector<std::pair<int, std::string>> params;
  int returnType = 0;
  std::string retStr, preParam, postParam;
};

class FormulaDb {
 public:
  explicit FormulaDb(std::string path) : path_(std::move(path)) {}
  // 1 a Function row of that name, 2 a constant row (value := en_name), 0 none, -1 no database.
  int QueryNameKind(const std::string& name, int type, std::string& value) const;
  bool HasFunctionName(const std::string& name) const;
  bool LoadFunctionRow(const std::string& name, FormulaDbFunction& record) const;

 private:
  std::string path_;
};

class DbReader;

// The lookups of the compiles, each answered by formula.db once: a script that
// names a function a thousand times asks the database once for it, and so do a
// thousand scripts naming it. The connection and the answers are kept from
// compile to compile while the file stays the same (its identity, size, times
// and header, and no commit of another connection); any change, another path
// or too many answers kept start afresh at the next Reset.
class FormulaDbLookups {
 public:
  FormulaDbLookups();
  ~FormulaDbLookups();
  FormulaDbLookups(const FormulaDbLookups&) = delete;
  FormulaDbLookups& operator=(const FormulaDbLookups&) = delete;

  // At the start of a compile: keeps what the same file answered before, or forgets it.
  void Reset(const std::string& path);
  int QueryNameKind(const std::string& name, int type, std::string& value) const;
  bool HasFunctionName(const std::string& name) const;
  bool LoadFunctionRow(const std::string& name, FormulaDbFunction& record) const;

 private:
  DbReader* Reader() const;
  void Forget();

  std::string path_;
  std::string stamp_;  // what identifies the file's content without reading it whole
  mutable std::unique_ptr<DbReader> reader_;
  mutable bool opened_ = false;  // reader_ tried (it stays null when the file cannot be opened)
  mutable long long dataVersion_ = -1;
  mutable std::map<std::pair<std::string, int>, std::pair<int, std::string>> kinds_;
  mutable std::map<std::string, bool> functions_;
  mutable std::map<std::string, std::pair<bool, FormulaDbFunction>> rows_;
};

}  // namespace scriptcc
