// Function catalogue and formula.db lookups; see catalogue.h.
#include "catalogue.h"

#include <json/json.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include "platform/fileio.h"
#include "platform/json.h"
#include "text.h"

namespace scriptcc {

// Appends to list without clearing it. The separator added at the end closes the last piece, so
// "a,,b" gives "a", "" and "b", and an empty text gives one empty piece, which callers that count
// pieces have to handle. sep must not be empty, since i moves on by its length.
void SplitList(const std::string& text, const std::string& sep, std::vector<std::string>& list) {
  const std::string work = text + sep;
  size_t i = 0;
  while (i < work.size()) {
    size_t p = work.find(sep, i);
    if (p == std::string::npos) break;
    list.push_back(work.substr(i, p - i));
    i = p + sep.size();
  }
}

namespace {

// Thrown by RowText and by the shape checks in LoadText, which turns it into the error text and a
// false result.
struct FormatError {
  std::string text;
};

// A missing key and a JSON null both read as "", so a catalogue row may leave out fields. Booleans
// become words; a number, list or object throws, and that rejects the whole catalogue.
std::string RowText(const Json::Value& row, const char* key) {
  const Json::Value& v = row[key];
  if (v.isNull()) return {};
  if (v.isString()) return v.asString();
  if (v.isBool()) return v.asBool() ? "true" : "false";
  throw FormatError{std::string("newFun.json: \"") + key + "\" is not text"};
}

}  // namespace

bool FuncCatalogue::Load(const std::string& path, std::string& error) {
  auto text = plat::ReadWholeFile(path);
  // A file that can't be read counts as an empty catalogue, not as an error.
  if (!text) {
    Clear();
    return true;
  }
  // The whole text is compared, so unchanged contents are not parsed again. A failed load is
  // remembered too and reports the same error again.
  if (loaded_ && loaded_->text == *text) {
    if (!loaded_->ok) error = loaded_->error;
    return loaded_->ok;
  }
  const bool ok = LoadText(*text, error);
  loaded_ = Loaded{std::move(*text), ok, ok ? std::string() : error};
  return ok;
}

bool FuncCatalogue::LoadText(const std::string& json, std::string& error) {
  Clear();
  Json::Value root;
  // Text that isn't JSON still returns true and adds no entries; only JSON of the wrong shape is
  // reported as an error.
  if (!plat::ParseJson(json, root)) return true;
  try {
    if (root.isNull()) return true;
    if (!root.isObject()) throw FormatError{"newFun.json: the root is not an object"};
    for (const std::string& member : root.getMemberNames()) {
      const Json::Value& rows = root[member];
      if (!rows.isArray()) throw FormatError{"newFun.json: \"" + member + "\" is not a list"};
      for (const Json::Value& row : rows) {
        if (!row.isObject()) throw FormatError{"newFun.json: a row of \"" + member + "\" is not an object"};
        FuncCatalogueEntry e;
        e.funcname = RowText(row, "funcname");
        SplitList(RowText(row, "para_type"), ",", e.paraTypes);
        SplitList(RowText(row, "para_name"), ",", e.paraNames);
        // An empty para_type splits into one empty piece. Left in, it would make a function
        // without parameters look as if it took one, and the argument count check of a call would
        // fail.
        if (e.paraTypes.size() == 1 && e.paraTypes[0].empty()) e.paraTypes.clear();
        if (e.paraNames.size() == 1 && e.paraNames[0].empty()) e.paraNames.clear();
        e.funcType = RowText(row, "func_type");
        e.funcManageType = RowText(row, "func_manageType");
        e.paramManageType = RowText(row, "param_manageType");
        e.returnType = RowText(row, "return");
        e.retStr = RowText(row, "ret_str");
        e.preParam = RowText(row, "pre_param");
        EqualFunEntry eq{RowText(row, "EqualFun"), ""};
        // The leading arguments belong to the alternative name of this row, so two names of one
        // function can each bring their own.
        if (!eq.name.empty()) eq.pre_param = e.preParam;
        // The first row of a funcname fixes its types, return and prefix; a later row with the
        // same funcname adds only its alternative name and that name's leading arguments.
        auto it = map_.find(e.funcname);
        if (it != map_.end()) {
          it->second.equalFuns.push_back(eq);
        } else {
          e.equalFuns.push_back(eq);
          map_.emplace(e.funcname, std::move(e));
        }
      }
    }
  } catch (const FormatError& f) {
    // Rows stored before the bad one are dropped as well, so a failed load leaves no partial
    // catalogue.
    map_.clear();
    error = f.text;
    return false;
  } catch (const Json::Exception& e) {
    map_.clear();
    error = std::string("newFun.json: ") + e.what();
    return false;
  }
  return true;
}

bool FuncCatalogue::Get(const std::string& name, FuncCatalogueEntry& entry) const {
  auto it = map_.find(name);
  if (it == map_.end()) return false;
  entry = it->second;
  return true;
}

// The pointer refers to the entry inside map_ and is good only until the next load clears the map.
const FuncCatalogueEntry* FuncCatalogue::Find(const std::string& name) const {
  auto it = map_.find(name);
  return it == map_.end() ? nullptr : &it->second;
}

// Scans the alternative names of the entries until one matches. The empty name is refused first
// because rows without an alternative name store "". preParam comes from the matching row, which
// may differ from the entry's own preParam.
bool FuncCatalogue::FindEqualFun(const std::string& name, std::string& funcname, std::string& preParam) const {
  if (name.empty()) return false;
  for (const auto& [key, entry] : map_)
    for (const auto& eq : entry.equalFuns)
      if (eq.name == name) {
        funcname = entry.funcname;
        preParam = eq.pre_param;
        return true;
      }
  return false;
}

// A read-only connection with one statement at a time; Finish ends the
// statement (and the read it holds) so a kept connection blocks no writer.
class DbReader {
 public:
  explicit DbReader(const std::string& path) {
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
      // SQLite can hand back a handle even when opening fails, so it is closed here; the null db_
      // is what IsOpen tests.
      sqlite3_close(db_);
      db_ = nullptr;
    }
  }
  ~DbReader() {
    // The statement goes first: sqlite3_close refuses to close a connection that still has one.
    sqlite3_finalize(stmt_);
    sqlite3_close(db_);
  }
  DbReader(const DbReader&) = delete;
  DbReader& operator=(const DbReader&) = delete;

  bool IsOpen() const { return db_ != nullptr; }
  // Prepares, binds the texts (and ints given as "#n") and steps once.
  bool Query(const char* sql, const std::vector<std::string>& texts, const std::vector<int>& ints = {}) {
    // True means the statement was prepared, not that a row was found, so callers also ask HasRow.
    // Texts are bound before ints, so the placeholders in the SQL must stand in that order.
    Finish();
    if (!db_ || sqlite3_prepare_v2(db_, sql, -1, &stmt_, nullptr) != SQLITE_OK) {
      Finish();
      return false;
    }
    int idx = 1;
    for (const auto& t : texts) sqlite3_bind_text(stmt_, idx++, t.c_str(), -1, SQLITE_TRANSIENT);
    for (int v : ints) sqlite3_bind_int(stmt_, idx++, v);
    Next();
    return true;
  }
  void Finish() {
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
    hasRow_ = false;
  }
  bool HasRow() const { return hasRow_; }
  void Next() { hasRow_ = stmt_ && sqlite3_step(stmt_) == SQLITE_ROW; }
  std::string Text(int i) const {
    if (!hasRow_ || i >= sqlite3_column_count(stmt_)) return {};
    const unsigned char* t = sqlite3_column_text(stmt_, i);
    return t ? reinterpret_cast<const char*>(t) : "";
  }
  int Int(int i) const {
    if (!hasRow_ || i >= sqlite3_column_count(stmt_)) return 0;
    // Read as a double and cut to an int, so 2.7 gives 2; NULL gives 0.
    return static_cast<int>(sqlite3_column_double(stmt_, i));
  }
  // The database's count of commits by other connections (-1 none to read).
  long long DataVersion() {
    const bool ok = Query("PRAGMA data_version", {}) && HasRow();
    // The value has to be read before Finish ends the statement. It can only be compared with an
    // earlier value from the same connection.
    const long long v = ok ? sqlite3_column_int64(stmt_, 0) : -1;
    Finish();
    return v;
  }

 private:
  sqlite3* db_ = nullptr;
  sqlite3_stmt* stmt_ = nullptr;
  bool hasRow_ = false;
};

namespace {

// Fields are taken by position from SELECT *, so the column order of the Function table matters;
// column 7 is not read. Types "1,2" with names "a" give the parameters (1,"a") and (2,"").
void FillFunction(const DbReader& r, FormulaDbFunction& rec) {
  rec.funcname = r.Text(0);
  rec.type = r.Int(1);
  rec.filename = r.Text(2);
  rec.compiled = r.Int(3);
  rec.params.clear();
  const std::string types = r.Text(4), names = r.Text(5);
  if (!types.empty()) {
    std::vector<std::string> t, n;
    SplitList(types, ",", t);
    SplitList(names, ",", n);
    for (size_t i = 0; i < t.size(); ++i)
      rec.params.emplace_back(std::atoi(t[i].c_str()), i < n.size() ? n[i] : std::string());
  }
  rec.returnType = r.Int(6);
  rec.retStr = r.Text(8);
  rec.preParam = r.Text(9);
  rec.postParam = r.Text(10);
}

// The lookups on an open reader (-1 and false when it is not open); the reader's statement ended after each.
int QueryNameKindOn(DbReader* r, const std::string& name, int type, std::string& value) {
  if (!r || !r->IsOpen()) return -1;
  // 0 means neither table knows the name, 1 a function, 2 a constant whose en_name goes into
  // value. A function wins over a constant of the same name, and type narrows only the constants.
  int kind = 0;
  if (r->Query("SELECT * FROM Function WHERE funcname=?", {name}) && r->HasRow()) {
    kind = 1;
  } else if (r->Query("SELECT en_name FROM constant WHERE cn_name=? AND type=?", {name}, {type}) && r->HasRow()) {
    value = r->Text(0);
    kind = 2;
  }
  r->Finish();
  return kind;
}

bool HasFunctionNameOn(DbReader* r, const std::string& name) {
  if (!r || !r->IsOpen()) return false;
  bool found = false;
  // The SQL only narrows the rows; NameEquals decides, so rows are stepped through until one
  // passes.
  if (r->Query("SELECT funcname FROM Function WHERE upper(funcname)=upper(?)", {name}))
    for (; r->HasRow() && !found; r->Next()) found = NameEquals(r->Text(0), name, true);
  r->Finish();
  return found;
}

bool LoadFunctionRowOn(DbReader* r, const std::string& name, FormulaDbFunction& record) {
  if (!r || !r->IsOpen()) return false;
  bool found = false;
  // The function name is tried first, regardless of case, and the display name only when that
  // finds nothing. The first row found is used.
  for (const char* sql : {"SELECT * FROM Function WHERE upper(funcname)=upper(?)", "SELECT * FROM Function WHERE displayname=?"})
    if (r->Query(sql, {name}) && r->HasRow()) {
      FillFunction(*r, record);
      found = true;
      break;
    }
  r->Finish();
  return found;
}

// The file's identity, size and times and its header (the commit counter of a
// database without a write-ahead log): "" when there is no such file.
std::string FileStamp(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return {};
  std::ostringstream stamp;
  stamp << st.st_dev << ':' << st.st_ino << ':' << st.st_size << ':' << st.st_mtim.tv_sec << '.' << st.st_mtim.tv_nsec
        << ':' << st.st_ctim.tv_sec << '.' << st.st_ctim.tv_nsec << ':';
  std::ifstream in(path, std::ios::binary);
  char header[100] = {};
  in.read(header, sizeof header);
  stamp.write(header, in.gcount());
  return stamp.str();
}

// Answers kept for a long-lived compiler before they are dropped.
constexpr std::size_t kMaxKeptAnswers = 20000;

}  // namespace

int FormulaDb::QueryNameKind(const std::string& name, int type, std::string& value) const {
  // Opens and closes a connection for this one question; FormulaDbLookups keeps its connection and
  // answers between questions.
  DbReader r(path_);
  return QueryNameKindOn(&r, name, type, value);
}

bool FormulaDb::HasFunctionName(const std::string& name) const {
  DbReader r(path_);
  return HasFunctionNameOn(&r, name);
}

bool FormulaDb::LoadFunctionRow(const std::string& name, FormulaDbFunction& record) const {
  DbReader r(path_);
  return LoadFunctionRowOn(&r, name, record);
}

FormulaDbLookups::FormulaDbLookups() = default;
FormulaDbLookups::~FormulaDbLookups() = default;

// The answers and the connection go together, because the stored data version means nothing to a
// new connection. opened_ is cleared so that Reader opens again.
void FormulaDbLookups::Forget() {
  reader_.reset();
  opened_ = false;
  dataVersion_ = -1;
  kinds_.clear();
  functions_.clear();
  rows_.clear();
}

// Has to run before lookups that should see a changed database, since kept answers are returned
// without a check. The size limit is tested only here too: 20000 answers in the three maps
// together are kept, 20001 are dropped.
void FormulaDbLookups::Reset(const std::string& path) {
  std::string stamp = FileStamp(path);
  if (path != path_ || stamp != stamp_ || kinds_.size() + functions_.size() + rows_.size() > kMaxKeptAnswers) {
    Forget();
  } else if (reader_ && reader_->IsOpen() && reader_->DataVersion() != dataVersion_) {
    // Another connection committed (a write-ahead log leaves the file as it was).
    Forget();
  }
  path_ = path;
  stamp_ = std::move(stamp);
}

DbReader* FormulaDbLookups::Reader() const {
  if (!opened_) {
    // Set before the attempt, so a database that fails to open is not tried again for each lookup,
    // only after Forget.
    opened_ = true;
    reader_ = std::make_unique<DbReader>(path_);
    // Taken before any answer is kept, so a later commit by another connection shows up as a
    // different version in Reset.
    dataVersion_ = reader_->IsOpen() ? reader_->DataVersion() : -1;
  }
  return reader_.get();
}

int FormulaDbLookups::QueryNameKind(const std::string& name, int type, std::string& value) const {
  auto it = kinds_.find({name, type});
  if (it == kinds_.end()) {
    std::pair<int, std::string> answer;
    answer.first = QueryNameKindOn(Reader(), name, type, answer.second);
    it = kinds_.emplace(std::make_pair(name, type), std::move(answer)).first;
  }
  // value is written only for a constant; otherwise the caller's text stays as it was. The -1 of a
  // database that isn't open is kept like any other answer.
  if (it->second.first == 2) value = it->second.second;
  return it->second.first;
}

bool FormulaDbLookups::HasFunctionName(const std::string& name) const {
  auto it = functions_.find(name);
  if (it == functions_.end()) it = functions_.emplace(name, HasFunctionNameOn(Reader(), name)).first;
  return it->second;
}

bool FormulaDbLookups::LoadFunctionRow(const std::string& name, FormulaDbFunction& record) const {
  auto it = rows_.find(name);
  if (it == rows_.end()) {
    FormulaDbFunction row;
    const bool found = LoadFunctionRowOn(Reader(), name, row);
    // Misses are kept as well, so an unknown name costs one query until Forget. record is left
    // untouched on a miss.
    it = rows_.emplace(name, std::make_pair(found, std::move(row))).first;
  }
  if (it->second.first) record = it->second.second;
  return it->second.first;
}

}  // namespace scriptcc
