// The copy-trading database "user/<id>/documentary.db": the followed
// accounts (table User), the follow-order settings (Setting) and the trade
// history (RevTradeData, SendTradeData). Every value is bound as a parameter.
// A write returns 1 when its statement ran (the new row id for an insert of
// an account), -1 when the database is not open or the statement failed, and
// logs the database's error text under the operation's name (never the
// statement or a password).
//
// Passwords are kept sealed (AES-256-GCM) with a key of the user's own
// ("user/<id>/documentary.key", owner-only); the database file is made
// owner-only too. This guards a copied database file, not a compromised
// account. An existing database is never replaced: an older copy that has
// table User gains the tables and columns it lacks, its rows kept; a file
// without any table is left as it is (reads give nothing, writes -1).
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/sqlite.h"
#include "mirrordesk/logic/follow_records.h"

// Seals and opens the passwords of one user's accounts.
class PasswordSealer {
 public:
  // `keyFile` absolute; made (32 random bytes, owner-only) on the first seal.
  explicit PasswordSealer(std::string keyFile);
  // "enc1:<hex>" for a password, "" for "" (or when no key can be made).
  std::string Seal(const std::string& password);
  // The password of a sealed text; a text in no sealed form is an older
  // copy's clear password and is given back as it is; "" when it does not open.
  std::string Open(const std::string& stored);
  static bool IsSealed(const std::string& stored);

 private:
  bool Key(bool make);
  std::string m_keyFile;
  std::string m_key;
};

class FollowStore {
 public:
  using LogLine = std::function<void(const std::string& function, const std::string& text)>;
  // The database of `userId` below the installation folder.
  FollowStore(std::string userId, LogLine log);

  // 1 opened, 0 when already open or it cannot be opened (a missing file is not made).
  int Qry_OpenDb();
  bool IsOpen() const { return m_db.IsOpen() != 0; }
  void Close();
  // Calls `add` for every account row, in the query's order, with its paused
  // flag; the company read back as UTF-8 (an older copy's GBK converted).
  // Returns false (as it always has).
  bool Qry_ReadDb(const std::function<void(const UserRow& row, bool paused)>& add);
  int Qry_AddOneRecord(const UserRow& row, bool paused);
  int Qry_ModifyOneRecord(const UserRow& row, bool paused);
  int Qry_DelOneRecord(const std::string& key);
  int Qry_ModifySetting(int nCancel, int nRepeatNum, int emRepeat);
  int Qry_AddDataToRevTradeData(const TradeDataRecord& record);
  int Qry_AddDataToSendTradeData(const TradeDataRecord& record);
  // The state of the sent order `record` names (its account, trade number, side, lots and time).
  int Qry_SetSendTradeState(const TradeDataRecord& record);
  // Appends the rows of "RevTradeData" or "SendTradeData"; 0, or -1 when not open.
  int Qry_ReadTradeData(std::vector<TradeDataRecord>& list, const std::string& table);

  // "user/<id>/documentary.db" and the key file, relative to the installation.
  static std::string DbPath(const std::string& userId);
  static std::string KeyPath(const std::string& userId);

 private:
  void AddMissing();
  int Write(const char* function, const std::string& sql, const SqlParams& params);
  int AddTrade(const char* function, const char* table, const TradeDataRecord& record);
  SqlParams AccountParams(const UserRow& row, bool paused);

  std::string m_userId;
  LogLine m_log;
  SQLite m_db;
  PasswordSealer m_sealer;
  std::mutex m_lock;
};
