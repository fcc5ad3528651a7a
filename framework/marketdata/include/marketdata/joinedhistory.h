// A long history kept as one file of its day files' bars.
//
// A back-test over years of one-minute bars reads thousands of day files:
// the kernel copies each from its cache into fresh memory, and that fresh
// memory must first be backed page by page. Once such a history has been
// read, its files' records are also kept, in order, in one file beside them
// ("joined/<hash>.bars" in the first day file's folder), written on a thread
// beside the run from the day files themselves. The next load of the same
// files maps that file into the history's room instead: the bars are read
// where the kernel's cache holds them, with nothing copied and no fresh
// memory (a write to a bar takes a private copy of its page).
//
// The kept file names every day file it holds with its size, modification
// time and inode: a day fetched again, a file grown or replaced makes it
// stale, and the load reads the day files as before (and keeps them anew).
// It is written to a temporary file ("<name>.tmp-<pid>", locked by its writer
// while it writes) and renamed into place when whole, and checked when mapped
// (its length, and the first bar time of every day file's stretch against
// what was noted while it was written): a copy cut off or emptied by a crash
// is never read as bars, and the temporary file a writer that ended before
// its rename left (killed, or its process ended at once) is removed by the
// next writer. Processes that keep the same history at once write it once:
// the others find it kept or being written and leave it. At most kKeptFiles
// are kept a folder, the least recently used go first. Tests stop a writer
// midway with the environment variable SUITE_TEST_JOINED_PAUSE_MS: the
// milliseconds it waits after each day file it copied.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "marketdata/kline.h"

// What identifies a day file's content as it is now.
struct DayFileStamp {
  std::uint64_t size = 0;
  std::int64_t mtimeSec = 0;
  std::int64_t mtimeNsec = 0;
  std::uint64_t inode = 0;
  bool operator==(const DayFileStamp&) const = default;
};

// How each of `paths` (absolute) is now: its stamp, or nothing where it cannot
// be looked at or is no regular file. A folder of day files is looked at
// once, its files one by one only when something in it changed: every
// writer of day files writes a new file and renames it into place (or
// removes one), which changes the folder's own times. So the stamps of a
// folder's files looked at one by one are noted beside the kept joined
// histories ("joined/folder.stamps", with the folder's times and inode),
// and a later look whose folder still has those times takes its files'
// stamps from that note. A note is made only of a folder whose times were
// at least kSettledSeconds old when its files were looked at (a change in
// the same tick of the clock would leave the folder's times as they were),
// and only when the folder's times stayed the same over the look. A file
// rewritten in place, with no new name in its folder, is not seen by a
// look from a note: the suite's writers never do so.
inline constexpr int kSettledSeconds = 2;
std::vector<std::optional<DayFileStamp>> Data_LookAtDayFiles(const std::vector<std::string>& paths);

// The stamps of `paths` (Data_LookAtDayFiles); false when one cannot be
// looked at or is no regular file (the stamps are then incomplete).
bool Data_StampDayFiles(const std::vector<std::string>& paths, std::vector<DayFileStamp>& stamps);

class JoinedHistory {
 public:
  // Histories of fewer bytes are read as they are: their reading is cheap.
  static constexpr std::size_t kLeastBytes = plat::kPrefaultBytes;
  static constexpr std::size_t kKeptFiles = 4;

  // The day files (absolute paths, oldest first), their stamps and the
  // records each holds (its whole 120-byte records; a file's tail short of
  // a record is not part of it).
  JoinedHistory(const std::vector<std::string>& paths, const std::vector<DayFileStamp>& stamps,
                const std::vector<std::size_t>& counts);

  // The kept file of these day files.
  const std::string& Path() const { return m_path; }
  std::size_t Records() const { return m_records; }

  // Maps the kept file into `room` when it holds these files as they are now:
  // true with room.size() == Records(), the bars of every file in order.
  // `room` must be empty; false (room left empty) when there is no such
  // file, it is stale or fails its checks, or the kernel refuses.
  bool MapInto(HistoryBars::Bars& room) const;

  // Starts writing the kept file from the day files on the writer thread and
  // returns at once (nothing when a write is in progress already). The
  // writer gives up, leaving no file, when a day file changes under it or
  // cannot be read, or the disk refuses; it writes nothing when the file is
  // kept already or another process is writing it.
  void KeepBeside() const;

  // Waits until no kept file is being written (at the process's end the
  // writer is waited for likewise); why the writes since the last wait
  // failed, one text each ("the joined history PATH was not kept: ...").
  // A program that ends at once (std::_Exit) waits here first.
  static std::vector<std::string> WaitForWriter();

 private:
  // Writes the kept file (the writer thread); why it failed, "" when it was
  // written or left to another writer.
  std::string Write() const;
  // True when the kept file is there whole, of these day files as they are now.
  bool KeptAlready() const;
  // Where the bars begin in the kept file.
  std::uint64_t BarsOffset() const;

  std::vector<std::string> m_paths;
  std::vector<DayFileStamp> m_stamps;
  std::vector<std::size_t> m_counts;
  std::size_t m_records = 0;
  // The kept file's header before the first bar times: what it must begin with.
  std::string m_header;
  std::string m_folder, m_path;
};
