#include "settings/groups.h"

#include "foundation/install.h"
#include "platform/sound.h"

const SetKeyItem MarketPlaybackKeyTable[] = {
    {"strCode", SET_KEY_TEXT, ""},
    {"dStartTime", SET_KEY_DOUBLE, "0"},
    {"dEndTime", SET_KEY_DOUBLE, "0"},
    {"nSpeed", SET_KEY_INT, "1"},
    {"", SET_KEY_END, ""},
};

bool MarketSetFileToJson::MapToData(KeyMap& map, MarketPlaybackSetting& r) {
  r.strCode = Value(map, "strCode");
  r.dStartTime = DoubleValue(map, "dStartTime");
  r.dEndTime = DoubleValue(map, "dEndTime");
  r.nSpeed = IntValue(map, "nSpeed");
  return true;
}

bool MarketSetFileToJson::DataToMap(KeyMap& map, MarketPlaybackSetting& r) {
  Value(map, "strCode") = r.strCode;
  SetDouble(map, "dStartTime", r.dStartTime);
  SetDouble(map, "dEndTime", r.dEndTime);
  SetInt(map, "nSpeed", r.nSpeed);
  return true;
}

const SetKeyItem SelectedContractKeyTable[] = {
    {"strName", SET_KEY_TEXT, ""},
    {"strCode", SET_KEY_TEXT, ""},
    {"", SET_KEY_END, ""},
};

bool CSelectedContractFileToJson::MapToData(KeyMap& map, SelectedContractSetting& r) {
  r.strName = Value(map, "strName");
  r.strCode = Value(map, "strCode");
  return true;
}

bool CSelectedContractFileToJson::DataToMap(KeyMap& map, SelectedContractSetting& r) {
  Value(map, "strName") = r.strName;
  Value(map, "strCode") = r.strCode;
  return true;
}

const SetKeyItem CustomCycleKeyTable[] = {
    {"strCycle", SET_KEY_TEXT, ""},
    {"", SET_KEY_END, ""},
};

bool CCycleFileToJson::MapToData(KeyMap& map, std::string& r) {
  r = Value(map, "strCycle");
  return true;
}

bool CCycleFileToJson::DataToMap(KeyMap& map, std::string& r) {
  Value(map, "strCycle") = r;
  return true;
}

const SetKeyItem OrderSoundKeyTable[] = {
    {"strOrder", SET_KEY_TEXT, "下单.wav"},
    {"strOrderErr", SET_KEY_TEXT, "下单错误.wav"},
    {"strGuaDan", SET_KEY_TEXT, "挂单声音.wav"},
    {"strTransaction", SET_KEY_TEXT, "成交声音.wav"},
    {"strStopLoss", SET_KEY_TEXT, "止损.wav"},
    {"strStopProfit", SET_KEY_TEXT, "止盈.wav"},
    {"strOpenLong", SET_KEY_TEXT, "开多.wav"},
    {"strOpenShort", SET_KEY_TEXT, "开空.wav"},
    {"strPingLong", SET_KEY_TEXT, "平多.wav"},
    {"strPingShort", SET_KEY_TEXT, "平空.wav"},
    {"strBackLong", SET_KEY_TEXT, "反手男.wav"},
    {"strBackShort", SET_KEY_TEXT, "反手.wav"},
    {"strWaring", SET_KEY_TEXT, "警告.wav"},
    {"", SET_KEY_END, ""},
};

std::string& OrderSoundSetting::Event(int index) {
  return const_cast<std::string&>(static_cast<const OrderSoundSetting*>(this)->Event(index));
}

const std::string& OrderSoundSetting::Event(int index) const {
  const std::string* fields[kEventCount] = {
      &strOrder,    &strOrderErr,  &strGuaDan,   &strTransaction, &strStopLoss,
      &strStopProfit, &strOpenLong, &strOpenShort, &strPingLong,  &strPingShort,
      &strBackLong, &strBackShort, &strWaring,
  };
  static const std::string none;
  return index >= 0 && index < kEventCount ? *fields[index] : none;
}

bool CSetOrderSoundFileToJson::MapToData(KeyMap& map, OrderSoundSetting& r) {
  for (int i = 0; i < OrderSoundSetting::kEventCount; ++i) {
    r.Event(i) = Value(map, std::string(OrderSoundKeyTable[i].key));
  }
  return true;
}

bool CSetOrderSoundFileToJson::DataToMap(KeyMap& map, OrderSoundSetting& r) {
  for (int i = 0; i < OrderSoundSetting::kEventCount; ++i) {
    Value(map, std::string(OrderSoundKeyTable[i].key)) = r.Event(i);
  }
  return true;
}

const SetKeyItem CapitalManageKeyTable[] = {
    {"nPlaybackInitCapital", SET_KEY_INT, "0"},
    {"", SET_KEY_END, ""},
};

bool CCapitalManageFileToJson::MapToData(KeyMap& map, int& r) {
  r = IntValue(map, "nPlaybackInitCapital");
  return true;
}

bool CCapitalManageFileToJson::DataToMap(KeyMap& map, int& r) {
  SetInt(map, "nPlaybackInitCapital", r);
  return true;
}

const SetKeyItem DtarySetKeyTable[] = {
    {"emDirection", SET_KEY_INT, "0"},   {"emOperate", SET_KEY_INT, "0"},
    {"emDtaryPrice", SET_KEY_INT, "0"},  {"emType", SET_KEY_INT, "0"},
    {"emRepeat", SET_KEY_INT, "0"},      {"nHandnum", SET_KEY_INT, "0"},
    {"nTimesHandnum", SET_KEY_INT, "0"}, {"nCancel", SET_KEY_INT, "0"},
    {"nJump", SET_KEY_INT, "3"},         {"nRepeatNum", SET_KEY_INT, "0"},
    {"", SET_KEY_END, ""},
};

bool UI_PlaySoundFile(const std::string& fileName) {
  // The name comes from the user's settings file: it may only name a file of the sound folder.
  if (!File_IsPlainName(fileName)) return false;
  return plat::GetSoundPlayer()->PlayFile(File_GetInstallDir() + kSoundFolder + fileName, true);
}

bool UI_PlayOrderSound(const OrderSoundSetting& setting, int eventIndex) {
  return UI_PlaySoundFile(setting.Event(eventIndex));
}

void UI_PlayBlockedSound() { UI_PlaySoundFile("Blocked.wav"); }
