/*
 * Stores a user's followed accounts, follow settings and trade rows in an SQLite file, with
 * account passwords encrypted under a key file in the same folder. Qry_OpenDb opens a file that
 * already exists and adds the tables and columns it lacks; until then, reads and writes report
 * failure. Public database methods take m_lock themselves, while AddMissing, Write and
 * AccountParams rely on the caller holding it. Passwords pass through PasswordSealer::Seal on the
 * way in and Open on the way out.
 */
#include "mirrordesk/logic/follow_store.h"

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "foundation/install.h"
#include "foundation/text.h"
#include "foundation/userdata.h"

namespace {

// Marks a sealed value. Open cuts off exactly five characters, so a prefix of another length needs
// a change there too.
constexpr const char* kSealPrefix = "enc1:";
// 12 bytes is the default IV length of GCM in OpenSSL, which is why no call sets it.
constexpr int kIvBytes = 12;
constexpr int kTagBytes = 16;

std::string Hex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  // Read as unsigned char, since a negative char would give a negative index into digits.
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// Reverses Hex and accepts its lower-case digits only. "3f" becomes 3, then 3 * 16 + 15 = 63.
// After a false return, bytes may hold the part decoded so far.
bool Unhex(const std::string& text, std::string& bytes) {
  if (text.size() % 2) return false;
  bytes.clear();
  for (std::size_t i = 0; i < text.size(); i += 2) {
    int v = 0;
    for (int k = 0; k < 2; ++k) {
      const char c = text[i + k];
      v <<= 4;
      if (c >= '0' && c <= '9') v |= c - '0';
      else if (c >= 'a' && c <= 'f') v |= c - 'a' + 10;
      else return false;
    }
    bytes += static_cast<char>(v);
  }
  return true;
}

// The columns of table User after its row id, in the order every row is read.
const char* const kUserColumns[] = {"strFutCom", "strId",        "strPwd",      "emDirection", "emDtaryPrice",
                                    "emType",    "nJump",        "nHandnum",    "IsPause",     "strStatus",
                                    "strCodeList", "nTimesHandnum", "emOperate"};
// Matched to kUserColumns by index. The same order is built into AccountParams and the field
// numbers in Qry_ReadDb, so a new column has to be added in all of them.
const char* const kUserColumnTypes[] = {"TEXT",    "TEXT",    "TEXT",    "INTEGER", "INTEGER", "INTEGER", "INTEGER",
                                        "INTEGER", "INTEGER", "TEXT",    "TEXT",    "INTEGER", "INTEGER"};
// Qry_ReadTradeData reads by position, so the order matters. strState stands last, which is also
// where ALTER TABLE puts it in an older table.
const char* const kTradeTableColumns =
    "(Id INTEGER PRIMARY KEY AUTOINCREMENT, strUserId TEXT, strCode TEXT, direction INTEGER, strTradeNo TEXT, "
    "tradePrice REAL, tradedVolume INTEGER, tradeTime TEXT, strState TEXT DEFAULT '')";

std::string UserColumnList() {
  std::string list;
  for (const char* c : kUserColumns) list += std::string(list.empty() ? "" : ", ") + c;
  return list;
}

}  // namespace

PasswordSealer::PasswordSealer(std::string keyFile) : m_keyFile(std::move(keyFile)) {}

bool PasswordSealer::IsSealed(const std::string& stored) { return stored.rfind(kSealPrefix, 0) == 0; }

// Loads the 32-byte AES-256 key once and keeps it in memory. Sealing may create a missing key;
// opening may not, since a new key could not decrypt what an earlier one sealed.
bool PasswordSealer::Key(bool make) {
  if (m_key.size() == 32) return true;
  std::ifstream in(m_keyFile, std::ios::binary);
  std::string key((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (key.size() == 32) {
    m_key = key;
    return true;
  }
  if (!make || m_keyFile.empty()) return false;
  key.assign(32, '\0');
  if (RAND_bytes(reinterpret_cast<unsigned char*>(key.data()), 32) != 1) return false;
  // Written under another name and then renamed, so that a half-written key does not appear under
  // the real one. The inner block closes the stream before the rename.
  const std::string temp = m_keyFile + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    ::chmod(temp.c_str(), 0600);
    // The mode is set while the file is still empty, before the key goes in.
    out.write(key.data(), 32);
    if (!out.flush()) return false;
  }
  std::error_code ec;
  std::filesystem::rename(temp, m_keyFile, ec);
  if (ec) return false;
  // Kept only once the file is in place; otherwise passwords would be sealed with a key that is
  // lost when the program ends.
  m_key = key;
  return true;
}

// Gives the prefix followed by hex of IV, ciphertext and tag. An 8-byte password makes 12 + 8 + 16
// = 36 bytes, so 72 digits and 77 characters in all. An empty password or any failure gives an
// empty string.
std::string PasswordSealer::Seal(const std::string& password) {
  if (password.empty() || !Key(true)) return {};
  std::string iv(kIvBytes, '\0');
  // A new IV for each call: GCM loses its protection when an IV repeats under one key. It also
  // makes the same password seal to different text each time.
  if (RAND_bytes(reinterpret_cast<unsigned char*>(iv.data()), kIvBytes) != 1) return {};
  // GCM adds no padding, so the ciphertext is as long as the password.
  std::string out(password.size(), '\0');
  std::string tag(kTagBytes, '\0');
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  int len = 0, total = 0;
  bool ok = ctx && EVP_EncryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr,
                                      reinterpret_cast<const unsigned char*>(m_key.data()),
                                      reinterpret_cast<const unsigned char*>(iv.data())) == 1;
  ok = ok && EVP_EncryptUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &len,
                               reinterpret_cast<const unsigned char*>(password.data()),
                               static_cast<int>(password.size())) == 1;
  total = len;
  // Adds no bytes in GCM, but the tag can be fetched only after it.
  ok = ok && EVP_EncryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(out.data()) + total, &len) == 1;
  ok = ok && EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, kTagBytes, tag.data()) == 1;
  EVP_CIPHER_CTX_free(ctx);
  if (!ok) return {};
  return kSealPrefix + Hex(iv + out + tag);
}

// Text without the prefix is returned as it stands, so rows stored unsealed can still be read. A
// sealed value that cannot be opened gives an empty string.
std::string PasswordSealer::Open(const std::string& stored) {
  if (!IsSealed(stored)) return stored;
  std::string bytes;
  // The shortest valid value is 28 bytes, IV plus tag; the length is checked before the substr
  // arithmetic below, which would wrap around on less.
  if (!Unhex(stored.substr(5), bytes) || bytes.size() < kIvBytes + kTagBytes || !Key(false)) return {};
  const std::string iv = bytes.substr(0, kIvBytes);
  std::string tag = bytes.substr(bytes.size() - kTagBytes);
  const std::string sealed = bytes.substr(kIvBytes, bytes.size() - kIvBytes - kTagBytes);
  std::string out(sealed.size(), '\0');
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  int len = 0;
  bool ok = ctx && EVP_DecryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr,
                                      reinterpret_cast<const unsigned char*>(m_key.data()),
                                      reinterpret_cast<const unsigned char*>(iv.data())) == 1;
  ok = ok && EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &len,
                               reinterpret_cast<const unsigned char*>(sealed.data()),
                               static_cast<int>(sealed.size())) == 1;
  // The tag must be set before the final call, which compares it and fails if key, IV or data
  // differ.
  ok = ok && EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, kTagBytes, tag.data()) == 1;
  ok = ok && EVP_DecryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(out.data()) + len, &len) == 1;
  EVP_CIPHER_CTX_free(ctx);
  if (!ok) {
    // The update step has already produced output by now, but its tag did not match, so it is
    // wiped and not returned.
    Str_SecureClear(out);
    return {};
  }
  return out;
}

std::string FollowStore::DbPath(const std::string& userId) { return "user/" + userId + "/documentary.db"; }
std::string FollowStore::KeyPath(const std::string& userId) { return "user/" + userId + "/documentary.key"; }

// m_sealer's path is built from m_userId, so m_userId has to stay declared before it in the class.
// Without a user directory the path is empty, and Key then refuses to make a key.
FollowStore::FollowStore(std::string userId, LogLine log)
    : m_userId(std::move(userId)),
      m_log(std::move(log)),
      m_sealer(Path_GetUserDir(m_userId).empty() ? std::string() : File_GetInstallDir() + KeyPath(m_userId)) {}

// Returns 0 when there is nothing to do: already open, no user directory or no file. Otherwise it
// returns the result of Open, where 1 is success.
int FollowStore::Qry_OpenDb() {
  std::lock_guard<std::mutex> hold(m_lock);
  if (m_db.IsOpen()) return 0;
  if (Path_GetUserDir(m_userId).empty()) return 0;
  const std::string path = DbPath(m_userId);
  if (!std::filesystem::is_regular_file(File_GetInstallDir() + path)) return 0;
  const int opened = m_db.Open(path);
  if (opened != 1) return opened;
  ::chmod((File_GetInstallDir() + path).c_str(), 0600);
  AddMissing();
  return opened;
}

void FollowStore::Close() {
  std::lock_guard<std::mutex> hold(m_lock);
  m_db.Close();
}

// Brings an existing database up to the current layout by adding what is missing; existing columns
// are left alone. Runs under the lock taken by Qry_OpenDb.
void FollowStore::AddMissing() {
  if (!m_db.IsTableExist("User")) return;  // a file without our tables: left as it is
  std::set<std::string> have;
  if (m_db.ExcuteQuery("PRAGMA table_info(User)") == 1) {
    while (m_db.HasRecord()) {
      std::string name;
      // Field 1 of a table_info row is the column name. The names are collected and the query
      // finished before the table is altered.
      m_db.GetFieldString(1, name);
      have.insert(name);
      if (m_db.NextRecord() != 1) break;
    }
    m_db.Finalize();
  }
  for (std::size_t i = 0; i < std::size(kUserColumns); ++i) {
    if (have.count(kUserColumns[i])) continue;
    // The default also applies to rows already there, so they read as empty text or 0 and not
    // NULL.
    const std::string def = std::string(kUserColumnTypes[i]) == "TEXT" ? " DEFAULT ''" : " DEFAULT 0";
    m_db.ExecuteDML(std::string("ALTER TABLE User ADD COLUMN ") + kUserColumns[i] + " " + kUserColumnTypes[i] + def);
  }
  if (!m_db.IsTableExist("Setting")) {
    m_db.ExecuteDML("CREATE TABLE Setting (Id INTEGER PRIMARY KEY, nCancel INTEGER, nRepeatNum INTEGER, emRepeat INTEGER)");
    // Qry_ModifySetting only updates the row with Id 0, so that row has to be created together
    // with the table.
    m_db.ExecuteDML("INSERT INTO Setting VALUES (0, 3, 0, 4)");
  }
  for (const char* table : {"RevTradeData", "SendTradeData"}) {
    if (!m_db.IsTableExist(table)) {
      m_db.ExecuteDML(std::string("CREATE TABLE ") + table + " " + kTradeTableColumns);
      continue;
    }
    bool state = false;
    if (m_db.ExcuteQuery(std::string("PRAGMA table_info(") + table + ")") == 1) {
      while (m_db.HasRecord()) {
        std::string name;
        m_db.GetFieldString(1, name);
        state |= name == "strState";
        if (m_db.NextRecord() != 1) break;
      }
      m_db.Finalize();
    }
    if (!state) m_db.ExecuteDML(std::string("ALTER TABLE ") + table + " ADD COLUMN strState TEXT DEFAULT ''");
  }
}

// Runs one statement with bound values and turns the result into 1 or -1. The database's message
// is logged after success as well as failure.
int FollowStore::Write(const char* function, const std::string& sql, const SqlParams& params) {
  if (!m_db.IsOpen()) return -1;
  const int ran = m_db.ExecuteDML(sql, params);
  if (m_log) m_log(function, m_db.GetErrorMsgA());
  return ran == 1 ? 1 : -1;
}

// Values in the order of kUserColumns, with strStatus written empty. The row must carry the plain
// password, because it is sealed anew on each save and an empty one is stored as empty.
SqlParams FollowStore::AccountParams(const UserRow& r, bool paused) {
  return {Str_ToInternal(r.strFutCom), r.strId, m_sealer.Seal(r.strPwd), r.emDirection, r.emDtaryPrice, r.emType,
          r.nJump, r.nHandnum, paused ? 1 : 0, "", r.strCodeList, r.nTimesHandnum, r.emOperate};
}

// Works in two steps: rows are read under the lock, then passed to add after its release. The
// mutex is not recursive, so an add that calls back into the store would otherwise deadlock.
bool FollowStore::Qry_ReadDb(const std::function<void(const UserRow&, bool)>& add) {
  std::vector<std::pair<UserRow, bool>> rows;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    if (!m_db.IsOpen()) return false;
    if (m_db.ExcuteQuery("SELECT " + UserColumnList() + " FROM User") == 1) {
      while (m_db.HasRecord()) {
        UserRow r;
        int paused = 0;
        std::string sealed;
        m_db.GetFieldString(0, r.strFutCom);
        r.strFutCom = Str_ToInternal(r.strFutCom);
        m_db.GetFieldString(1, r.strId);
        m_db.GetFieldString(2, sealed);
        r.strPwd = m_sealer.Open(sealed);
        m_db.GetFieldInt(3, r.emDirection);
        m_db.GetFieldInt(4, r.emDtaryPrice);
        m_db.GetFieldInt(5, r.emType);
        m_db.GetFieldInt(6, r.nJump);
        m_db.GetFieldInt(7, r.nHandnum);
        m_db.GetFieldInt(8, paused);
        // Field 9, strStatus, is skipped.
        m_db.GetFieldString(10, r.strCodeList);
        m_db.GetFieldInt(11, r.nTimesHandnum);
        m_db.GetFieldInt(12, r.emOperate);
        rows.emplace_back(std::move(r), paused != 0);
        if (m_db.NextRecord() != 1) break;
      }
      m_db.Finalize();
    }
  }
  if (add)
    for (const auto& [row, paused] : rows) add(row, paused);
  // Wipes the decrypted passwords held here. add receives references into this list, so it must
  // copy whatever it wants to keep.
  for (auto& [row, paused] : rows) Str_SecureClear(row.strPwd);
  return false;
}

int FollowStore::Qry_AddOneRecord(const UserRow& row, bool paused) {
  std::lock_guard<std::mutex> hold(m_lock);
  if (!m_db.IsOpen()) return -1;
  std::string marks;
  for (std::size_t i = 0; i < std::size(kUserColumns); ++i) marks += i ? ", ?" : "?";
  const int ran = Write("Qry_AddOneRecord", "INSERT INTO User (" + UserColumnList() + ") VALUES (" + marks + ")",
                        AccountParams(row, paused));
  // Success gives the id of the new row, not 1.
  return ran == 1 ? static_cast<int>(m_db.GetLastInsertId()) : -1;
}

int FollowStore::Qry_ModifyOneRecord(const UserRow& row, bool paused) {
  std::lock_guard<std::mutex> hold(m_lock);
  std::string sets;
  for (std::size_t i = 0; i < std::size(kUserColumns); ++i) sets += std::string(i ? ", " : "") + kUserColumns[i] + " = ?";
  SqlParams params = AccountParams(row, paused);
  // One more value than there are columns, for the WHERE clause. The same strId selects the row
  // and is written to it, so an account's id cannot be changed through this method.
  params.emplace_back(row.strId);
  return Write("Qry_ModifyOneRecord", "UPDATE User SET " + sets + " WHERE strId = ?", params);
}

int FollowStore::Qry_DelOneRecord(const std::string& key) {
  std::lock_guard<std::mutex> hold(m_lock);
  return Write("Qry_DelOneRecord", "DELETE FROM User WHERE strId = ?", {key});
}

int FollowStore::Qry_ModifySetting(int nCancel, int nRepeatNum, int emRepeat) {
  std::lock_guard<std::mutex> hold(m_lock);
  return Write("Qry_ModifySetting", "UPDATE Setting SET nCancel = ?, nRepeatNum = ?, emRepeat = ? WHERE Id = 0",
               {nCancel, nRepeatNum, emRepeat});
}

// The table name is joined into the text because SQL parameters cannot stand for names; both
// callers pass fixed ones.
int FollowStore::AddTrade(const char* function, const char* table, const TradeDataRecord& r) {
  std::lock_guard<std::mutex> hold(m_lock);
  return Write(function,
               std::string("INSERT INTO ") + table +
                   " (strUserId, strCode, direction, strTradeNo, tradePrice, tradedVolume, tradeTime, strState)"
                   " VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
               {r.strUserId, r.strCode, r.direction, r.strTradeNo, r.tradePrice, r.tradedVolume, r.tradeTime,
                r.strState});
}

// TradeDataRecord is matched by its contents, as no row id is kept for it. User, trade number,
// direction, lots and time must therefore be the same as when the row was inserted.
int FollowStore::Qry_SetSendTradeState(const TradeDataRecord& r) {
  std::lock_guard<std::mutex> hold(m_lock);
  return Write("Qry_SetSendTradeState",
               "UPDATE SendTradeData SET strState = ? WHERE strUserId = ? AND strTradeNo = ? AND direction = ? AND "
               "tradedVolume = ? AND tradeTime = ?",
               {r.strState, r.strUserId, r.strTradeNo, r.direction, r.tradedVolume, r.tradeTime});
}

int FollowStore::Qry_AddDataToRevTradeData(const TradeDataRecord& record) {
  return AddTrade("Qry_AddDataToRevTradeData", "RevTradeData", record);
}
int FollowStore::Qry_AddDataToSendTradeData(const TradeDataRecord& record) {
  return AddTrade("Qry_AddDataToSendTradeData", "SendTradeData", record);
}

// Appends to list without clearing it. -1 means the database is not open; 0 covers the rest,
// including an unknown table or a failed query.
int FollowStore::Qry_ReadTradeData(std::vector<TradeDataRecord>& list, const std::string& table) {
  std::lock_guard<std::mutex> hold(m_lock);
  if (!m_db.IsOpen()) return -1;
  // The name becomes part of the SQL text, so nothing but these two is accepted.
  if (table != "RevTradeData" && table != "SendTradeData") return 0;
  if (m_db.ExcuteQuery("SELECT * FROM " + table) == 1) {
    const int columns = m_db.GetColumnCount();
    while (m_db.HasRecord()) {
      TradeDataRecord r;
      m_db.GetFieldString(1, r.strUserId);
      m_db.GetFieldString(2, r.strCode);
      m_db.GetFieldInt(3, r.direction);
      m_db.GetFieldString(4, r.strTradeNo);
      if (columns > 5) m_db.GetFieldDouble(5, r.tradePrice);
      m_db.GetFieldInt(6, r.tradedVolume);
      m_db.GetFieldString(7, r.tradeTime);
      // Tables with fewer columns leave strState at its default.
      if (columns > 8) m_db.GetFieldString(8, r.strState);
      list.push_back(std::move(r));
      if (m_db.NextRecord() != 1) break;
    }
    m_db.Finalize();
  }
  return 0;
}
