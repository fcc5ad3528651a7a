// The elapsed-time log line (see elapsed_time_log.h).
#include "editor/shell/elapsed_time_log.h"

#include "foundation/log.h"

// The line is written when the object goes out of scope. The steady clock keeps changes of the
// system time out of the result.
CElapsedTimeLog::~CElapsedTimeLog() {
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_start).count();
  Log_Default("CElapsedTimeLog", "\n%s 消耗时间为：%dms\n", m_label.c_str(), static_cast<int>(ms));
}
