// Log lines made on the log's own thread.
//
// A thread on a hot road does not make its log lines: it copies each line's
// fields (how the line is made, its values, its texts) into a record of a
// bounded queue and goes on. The log's thread makes the lines from the
// records, in the order they were queued, and appends them to their files,
// one write for the lines of one file that wait together, the kept handle's
// checks (AppendToFile) on its side.
//
// Order: every append of this process through AppendToLogFile writes what
// waits first, so lines of the queue and lines written at once stand in the
// order they were logged. What waits is in its file at the latest about a
// millisecond after it was queued while lines come (the log's thread looks
// every millisecond, and sleeps once the queue has been empty a while, to be
// woken by the next line), and at once at FlushLogQueue, at the program's
// exit, when the program folder changes, and, from the crash handler,
// before a fatal signal ends the process. A forked child leaves what waited
// to its parent.
//
// A full queue (kLogQueueBytes) holds up the thread that finds it full until
// the log's thread has written some of it (the thread writes it itself
// where the log's thread could not be made): memory stays bounded, no line
// is dropped. The log's thread is woken early once a quarter of the queue
// waits, so a steady stream of lines does not fill it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/compiled_format.h"

namespace plat {

inline constexpr std::size_t kLogQueueBytes = std::size_t{1} << 20;
// The largest entry the queue takes; a line past it is written at once.
inline constexpr std::size_t kMostLogEntry = std::size_t{64} << 10;

// One entry of the queue, followed in it by `valueCount` FormatArg and then
// its texts: the file's full path, the line's head, the values' texts (a
// text value's `natural` is its offset in the texts, `size` its bytes).
struct LogRecord {
  // Appends the record's line to `out`. The log's thread (and the crash
  // handler: it allocates nothing while `out` has `bound` bytes of room).
  using Maker = void (*)(std::string& out, const LogRecord& record);
  std::uint32_t bytes = 0;    // the whole entry, a multiple of 16
  std::uint32_t kind = 0;     // internal: a record or the ring's end
  Maker make = nullptr;       // null: the texts after the path are lines as they stand
  const char* file = nullptr; // the file's full path where it lives for good (InternLogPath), else in the texts
  std::uint32_t bound = 0;    // the most bytes `make` appends
  std::uint32_t textSize = 0;
  std::uint32_t fileSize = 0;  // `file`'s bytes
  std::uint16_t pathSize = 0;  // the path's bytes in the texts (0 with `file`)
  std::uint16_t headSize = 0;
  std::uint8_t valueCount = 0;
  std::uint8_t reserved[7]{};

  FormatArg* Values() { return reinterpret_cast<FormatArg*>(this + 1); }
  const FormatArg* Values() const { return reinterpret_cast<const FormatArg*>(this + 1); }
  char* Texts() { return reinterpret_cast<char*>(Values() + valueCount); }
  const char* Texts() const { return reinterpret_cast<const char*>(Values() + valueCount); }
  std::string_view Path() const {
    return file != nullptr ? std::string_view(file, fileSize) : std::string_view(Texts(), pathSize);
  }
  std::string_view Head() const { return {Texts() + pathSize, headSize}; }
  // What the texts hold after the path and the head (a text entry's lines).
  std::string_view Rest() const {
    return {Texts() + pathSize + headSize, textSize - pathSize - headSize};
  }
  // The values, in `into` (valueCount + 1; a text value's `natural` still its offset).
  void Unpack(FormatArg* into) const {
    const FormatArg* v = Values();
    for (std::size_t i = 0; i < valueCount; ++i) into[i] = v[i];
    into[valueCount] = FormatArg{};
  }
};
static_assert(sizeof(LogRecord) % 16 == 0 && sizeof(FormatArg) == 16);

// The bytes of an entry of `values` values and `texts` bytes of texts.
constexpr std::size_t LogEntryBytes(std::size_t values, std::size_t texts) {
  return (sizeof(LogRecord) + values * sizeof(FormatArg) + texts + 15) & ~std::size_t{15};
}

// Room for an entry of `bytes` (LogEntryBytes) in the queue, its `bytes`
// set, the rest for the caller to fill; QueueLogEntry then queues it. The
// queue is held between the two calls: the caller only copies. Null when
// `bytes` is over kMostLogEntry (the caller writes its line at once then).
// Any thread.
LogRecord* BeginLogEntry(std::size_t bytes);
// Queues the entry the calling thread began last.
void QueueLogEntry();

// Queues `text` (whole lines, line ends as they are to stand) for the file
// `path` (full path; copied unless it lives for good, InternLogPath); false,
// nothing queued, when it is too long for an entry. Any thread.
bool QueueLogText(std::string_view path, std::string_view text, bool pathLives = false);

// `path` kept for good, for records to name their file without a copy: the
// same text for the same path. Null once 4,096 paths are kept (records then
// carry their path). Any thread.
const char* InternLogPath(std::string_view path);

// Writes every line queued before the call to its file, on the calling
// thread (after the log's thread has finished what it is writing). Any
// thread that holds no lock a log maker takes.
void FlushLogQueue();
// Whether lines wait in the queue.
bool LogQueueWaiting();

namespace log_queue_detail {
// What waits, written by the crash handler: no lock, no allocation.
void WriteAtCrash();
}  // namespace log_queue_detail

}  // namespace plat
