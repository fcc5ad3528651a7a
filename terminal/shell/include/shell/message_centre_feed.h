// What the message-centre window shows, without widgets: the messages of the
// message log (foundation/messagelog.h) not yet taken into the window's list,
// and whether a key message ("下单", "撤单", "错误") asks the window to pop up.
// Window thread (the log takes its own lock).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class MessagePublicClass;

class MessageCentreFeed {
 public:
  // One row of the list: one text, the message's record line with its line end.
  using Row = std::vector<std::string>;

  // The smallest and largest window sizes.
  static constexpr int kMinWidth = 465, kMinHeight = 315;
  static constexpr int kMaxWidth = 1080, kMaxHeight = 900;

  explicit MessageCentreFeed(MessagePublicClass& log);

  // Takes the log's new lines into NewRows, oldest first, and returns their
  // number: every line at the first call that finds any, afterwards the lines
  // added since the last call (0, and NewRows left as it was, when none).
  int CollectNewMessages();
  const std::vector<Row>& NewRows() const { return m_vecNewRows; }

  // With `autoPopup` set, takes the log's key-message flag (cleared) and tells
  // whether it was set; without, the flag is left set and the answer is false.
  bool TakeKeyMessage(bool autoPopup);
  // 全部已读: every message so far counts as seen, so no key message among them
  // pops the window again (the log's flag cleared); a new key message does.
  void MarkAllRead();

  // The clipboard text of rows: their texts from the top down, each already
  // ending with its line end, joined without separator.
  static std::string CopyText(const std::vector<std::string>& texts);

 private:
  MessagePublicClass& m_log;
  std::size_t m_nShownMessages = 0;  // log lines already taken into the list
  std::vector<Row> m_vecNewRows;
};
