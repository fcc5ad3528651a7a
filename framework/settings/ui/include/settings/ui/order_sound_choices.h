// What the order-sound page shows and stores, without a window: the fifteen
// sounds (label and file), the thirteen event rows (label, settings key,
// fallback file), the current file of each row read from the user's
// "SetOrderSound.json", the combo position and check state of each row, the
// save of the rows, and the preview of a sound. Window thread; the file is
// read and written on the calling thread.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

struct OrderSoundSound {
  const char* label;
  const char* file;
};
struct OrderSoundRow {
  const char* label;
  const char* key;       // key of the order-sound group
  const char* fallback;  // file used while the stored value is empty
};

// A row as the page shows it at save time.
struct OrderSoundRowState {
  bool checked = true;
  std::string comboText;  // the chosen label ("" when nothing is chosen)
};

class OrderSoundChoices {
 public:
  static constexpr int kSoundCount = 15;
  static constexpr int kRowCount = 13;
  static const std::array<OrderSoundSound, kSoundCount>& Sounds();
  static const std::array<OrderSoundRow, kRowCount>& Rows();
  // The file of a sound label; none for a text that is no label.
  static std::optional<std::string> FileOfLabel(const std::string& label);

  // Reads the logged-in user's file (a missing file is made from the
  // defaults); empty values take the row's fallback file.
  void Load();
  const std::vector<std::string>& CurrentFiles() const { return m_currentFiles; }
  // Combo position of row k: the first sound whose file is the row's
  // current file, else k.
  int SelectedPosition(int row) const;
  // Whether row k's box starts checked: its current file is not empty.
  bool Checked(int row) const;

  // Reads the file again, stores the file of each checked row whose combo
  // text is a label (other rows keep the value read), writes the file and
  // marks the user's configuration as changed ("SetOrderSound"). False when
  // no user is known or the file could not be read or written (the file
  // then stays as it was).
  bool Save(const std::array<OrderSoundRowState, kRowCount>& rows) const;

  // Plays the sound of preview command `commandId` (1 to 15: sound
  // commandId - 1) from the installation's sound folder, asynchronously;
  // false for another id or when nothing played.
  static bool Preview(int commandId);

 private:
  std::vector<std::string> m_currentFiles;
};
