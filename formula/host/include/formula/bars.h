// Bar files: comma-separated text, one bar per line, times in exchange time.
//
// The first line names the columns (any case, any order; extra columns are
// ignored):
//   time (or datetime, or date and time apart), open, high, low, close,
//   volume (or vol), openinterest (or interest, oi, open_interest)
// volume and open interest may be missing (read as 0). A file without such a
// line has the columns "time,open,high,low,close,volume,openinterest". A
// UTF-8 byte-order mark is skipped, fields may be quoted, blank lines are
// skipped, a time reads "YYYY-MM-DD HH:MM:SS" with a blank or a "T" between
// date and clock (a date of the calendar from 1970, a clock up to 23:59:59).
// Lines end in "\n", "\r\n" or a lone "\r"; a line longer than 64 KiB is
// refused, and so is a file without bars. Bars must come in time order: a bar
// earlier than the one before it is refused with its line number. Values
// quoted in errors are cut to 48 bytes (plat::ClipForMessage).
//
// This is the one reader of bar files, for the test host and the tools. The
// usual line (a stamp column, at most 16 fields, short decimals without
// blanks or quotes) is read in one pass, each field read where it starts
// (no splitting first); every other line and every fault go through the full
// reader, which reads them the same. A stamp in the hour of the line before
// reads only its minute and second; the C library converts two times a day
// (a day of one offset from UTC counts from its start) and, on a day whose
// offset changes, each stamp whole.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "formula/public.h"
#include "platform/timezone.h"

namespace formula_host {

// Parse the text of a bar file. False with `error` as "line N: message" for
// a malformed file ("no bars" for a file without any); `bars` is then left as it was.
bool ParseBars(const std::string& text, std::vector<TickValue>& bars, std::string& error);

// Read and parse a bar file. False with `error` as "PATH:N: message" for a
// malformed file, "PATH: cannot read: reason" when it cannot be read, "PATH:
// no bars" when it holds none, and BarFile::Open's refusal of a path that is
// no regular file or holds more than 4 GiB.
bool ReadBarsFile(const std::string& path, std::vector<TickValue>& bars, std::string& error);

// A bar file read a piece at a time, each bar handed on as soon as its line
// is read: the file's text is never held whole. The same checks and errors
// as ReadBarsFile.
class BarFile {
 public:
  explicit BarFile(size_t pieceSize = 1 << 20) : m_pieceSize(pieceSize) {}
  ~BarFile();
  BarFile(const BarFile&) = delete;
  BarFile& operator=(const BarFile&) = delete;

  // False with `error` as "PATH: cannot read: reason", or the refusal of a
  // path that is no regular file or holds more than 4 GiB ("PATH: not a
  // regular file (a FIFO)", plat::OpenDataFile), never opened or read.
  bool Open(const std::string& path, std::string& error);
  // About as many bars as the file holds, a little more rather than fewer:
  // the room a caller reserves for its bars. The file's size over the
  // length of the lines of its first 64 KiB, an eighth more (exact when that
  // is the whole file); 0 for a file that is not a regular one. Room never
  // written costs no memory.
  size_t ExpectedBars() const;
  // Hand every bar to `onBar` in file order. False with `error` as
  // "PATH:N: message" for a malformed line (the bars before it have been
  // handed on), "PATH: no bars" or "PATH: cannot read: reason".
  bool ForEachBar(const std::function<void(const TickValue&)>& onBar, std::string& error);
  // ForEachBar with the file read and its lines parsed on a thread of its
  // own while `onBars` works through the bars read before: up to 32 blocks
  // of `blockBars` bars are read ahead. `onBars` runs on the calling thread with
  // each block in file order; the result and errors are ForEachBar's (the
  // bars before a malformed line are handed on first). An exception of
  // `onBars` stops the reading and goes on to the caller. `onRead`, when
  // given, runs on the reading thread with each block before it is handed
  // over and the count of bars read so far (to finish the bars, or make room
  // ahead of the caller). Each line is parsed straight into its place in a
  // block. With all 32 blocks ahead the reader sleeps until the caller is
  // through a quarter of them, so that a reading or a calling thread held
  // off the CPU for a few milliseconds does not stop the other.
  using BlockSink = std::function<void(const TickValue* bars, size_t count)>;
  using ReadHook = std::function<void(TickValue* bars, size_t count, size_t read)>;
  bool ForEachBlockAhead(const BlockSink& onBars, std::string& error, size_t blockBars = 4096,
                         const ReadHook& onRead = {});

 private:
  size_t m_pieceSize;
  int m_fd = -1;
  std::string m_path;
};

// "YYYY-MM-DD HH:MM:SS" (or with a "T" in place of the blank) in local time,
// to seconds since 1970; false when malformed.
bool ParseLocalTime(const std::string& text, double& seconds);
// The local-time texts of platform/timezone.h.
using plat::FormatLocalTime;
using plat::LocalTimeText;

// The ticks of one bar for `ticksPerBar` passes: the last one is the bar
// itself, the earlier ones walk the close from the open towards it.
std::vector<TickValue> SplitBar(const TickValue& bar, int ticksPerBar);

}  // namespace formula_host
