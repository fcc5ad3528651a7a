/*
 * Sets the starting cells of an account row and carries the follow settings between their file and
 * a DtarySetCfg. Load fills the record through MapToData, and saving goes back through DataToMap,
 * so both must use the same key names.
 */
#include "mirrordesk/logic/follow_records.h"

#include "foundation/text.h"
#include "settings/groups.h"

bool UserRow_IsQuarrix(const UserRow& row) { return row.strFutCom == kQuarrixCompany; }

AccountRow::AccountRow() {
  for (int i = 1; i <= 8; ++i) cells[i] = "0";
  cells[9] = "无限制";
  cells[10] = "当日";
  for (int i = 11; i <= 16; ++i) cells[i] = "0";
  cells[17] = kDefaultFuturesCompany;
  cells[18] = "测试账户";
  texts[3] = "未登入";
}

bool CDtarySetFileToJson::Load(const std::string& path, DtarySetCfg& record) {
  return LoadFile(DtarySetKeyTable, path, &record);
}

// Two owners share one file, so the current contents are loaded first and just the caller's fields
// replaced; saving values whole would overwrite the other owner's settings. If the load fails,
// nothing is written.
bool CDtarySetFileToJson::SaveOwned(const std::string& path, DtaryKeys owner, const DtarySetCfg& values) {
  CDtarySetFileToJson file;
  DtarySetCfg record;
  if (!file.Load(path, record)) return false;
  if (owner == DtaryKeys::FollowSettings) {
    record.emRepeat = values.emRepeat;
    record.nCancel = values.nCancel;
    record.nRepeatNum = values.nRepeatNum;
  } else {
    record.emDirection = values.emDirection;
    record.emOperate = values.emOperate;
    record.emDtaryPrice = values.emDtaryPrice;
    record.emType = values.emType;
    record.nHandnum = values.nHandnum;
    record.nTimesHandnum = values.nTimesHandnum;
    record.nJump = values.nJump;
  }
  // SaveData takes no argument: it works on the record whose address Load passed on, so that
  // record must still be alive here.
  return file.SaveData();
}

bool CDtarySetFileToJson::MapToData(KeyMap& map, DtarySetCfg& r) {
  r.emDirection = IntValue(map, "emDirection");
  r.emOperate = IntValue(map, "emOperate");
  r.emDtaryPrice = IntValue(map, "emDtaryPrice");
  r.emType = IntValue(map, "emType");
  r.emRepeat = IntValue(map, "emRepeat");
  r.nHandnum = IntValue(map, "nHandnum");
  r.nTimesHandnum = DoubleValue(map, "nTimesHandnum");
  r.nCancel = IntValue(map, "nCancel");
  r.nJump = IntValue(map, "nJump");
  r.nRepeatNum = IntValue(map, "nRepeatNum");
  return true;
}

bool CDtarySetFileToJson::DataToMap(KeyMap& map, DtarySetCfg& r) {
  SetInt(map, "emDirection", r.emDirection);
  SetInt(map, "emOperate", r.emOperate);
  SetInt(map, "emDtaryPrice", r.emDtaryPrice);
  SetInt(map, "emType", r.emType);
  SetInt(map, "emRepeat", r.emRepeat);
  SetInt(map, "nHandnum", r.nHandnum);
  // Written with six decimals, 1.5 as "1.500000", to match the DoubleValue read in MapToData.
  Value(map, "nTimesHandnum") = Str_Format("%f", r.nTimesHandnum);
  SetInt(map, "nCancel", r.nCancel);
  SetInt(map, "nJump", r.nJump);
  SetInt(map, "nRepeatNum", r.nRepeatNum);
  return true;
}
