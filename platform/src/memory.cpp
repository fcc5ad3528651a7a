#include "platform/memory.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <climits>
#include <cstdint>

namespace plat {

bool PrefaultForWrite(void* data, std::size_t bytes) {
#ifdef MADV_POPULATE_WRITE
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto begin = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t from = (begin + page - 1) & ~(page - 1);
  const std::uintptr_t to = (begin + bytes) & ~(page - 1);
  if (data == nullptr || to <= from) return false;
  // Kernels before 5.14 refuse the advice (EINVAL): the pages then come one
  // fault at a time.
  return ::madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE) == 0;
#else
  (void)data;
  (void)bytes;
  return false;
#endif
}

bool SetHeapGrowthStep(std::size_t bytes) {
  if (bytes > static_cast<std::size_t>(INT_MAX)) return false;
  return ::mallopt(M_TOP_PAD, static_cast<int>(bytes)) == 1;
}

}  // namespace plat
