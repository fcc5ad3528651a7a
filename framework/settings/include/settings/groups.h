// The small settings groups of the terminal: market playback, selected
// contracts, custom cycles, order sounds, playback capital; the order-copy
// key table of the copy-trading program; the alert sound.
#pragma once

#include <string>

#include "settings/setfiletojson.h"

// --- market playback ("MarketPlayback.json", index 1) ---
struct MarketPlaybackSetting {
  std::string strCode;
  double dStartTime = 0.0;
  double dEndTime = 0.0;
  int nSpeed = 0;
};
extern const SetKeyItem MarketPlaybackKeyTable[];
class MarketSetFileToJson : public TypedSetFileToJson<MarketPlaybackSetting> {
 protected:
  bool MapToData(KeyMap& map, MarketPlaybackSetting& r) override;
  bool DataToMap(KeyMap& map, MarketPlaybackSetting& r) override;
};

// --- selected contracts ("SelectedContract.json", index 0): names and codes joined by "/" ---
struct SelectedContractSetting {
  std::string strName;
  std::string strCode;
};
extern const SetKeyItem SelectedContractKeyTable[];
class CSelectedContractFileToJson : public TypedSetFileToJson<SelectedContractSetting> {
 protected:
  bool MapToData(KeyMap& map, SelectedContractSetting& r) override;
  bool DataToMap(KeyMap& map, SelectedContractSetting& r) override;
};

// --- custom cycle list ("High_CustomCycle.json", index 19) ---
extern const SetKeyItem CustomCycleKeyTable[];
class CCycleFileToJson : public TypedSetFileToJson<std::string> {
 protected:
  bool MapToData(KeyMap& map, std::string& r) override;
  bool DataToMap(KeyMap& map, std::string& r) override;
};

// --- order sounds ("SetOrderSound.json", index 2): a bare file name per event ---
struct OrderSoundSetting {
  std::string strOrder, strOrderErr, strGuaDan, strTransaction, strStopLoss, strStopProfit,
      strOpenLong, strOpenShort, strPingLong, strPingShort, strBackLong, strBackShort, strWaring;
  static constexpr int kEventCount = 13;
  std::string& Event(int index);
  const std::string& Event(int index) const;
};
extern const SetKeyItem OrderSoundKeyTable[];
class CSetOrderSoundFileToJson : public TypedSetFileToJson<OrderSoundSetting> {
 protected:
  bool MapToData(KeyMap& map, OrderSoundSetting& r) override;
  bool DataToMap(KeyMap& map, OrderSoundSetting& r) override;
};

// --- playback capital ("CapitalManage.json", index 7) ---
extern const SetKeyItem CapitalManageKeyTable[];
class CCapitalManageFileToJson : public TypedSetFileToJson<int> {
 protected:
  bool MapToData(KeyMap& map, int& r) override;
  bool DataToMap(KeyMap& map, int& r) override;
};

// --- order copy settings of the copy-trading program ("DtarySetCfg.json", index 10) ---
extern const SetKeyItem DtarySetKeyTable[];

// Folder of the sound files, below the installation folder.
inline constexpr const char* kSoundFolder = "resource/sound/";
// Play a sound file of the sound folder asynchronously. Only a bare file name
// is accepted (no folder part, no ".."); false when the name is refused or empty.
bool UI_PlaySoundFile(const std::string& fileName);
// Play the sound of an order event (index 0..12 of the order sound table).
bool UI_PlayOrderSound(const OrderSoundSetting& setting, int eventIndex);
// The alert sound "Blocked.wav".
void UI_PlayBlockedSound();
