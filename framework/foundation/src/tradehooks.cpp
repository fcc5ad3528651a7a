#include "foundation/tradehooks.h"

#include <mutex>

namespace {

std::mutex g_lock;
std::function<int()> g_tradeEnv;
std::function<std::string()> g_brandShortName;

}  // namespace

void Foundation_SetTradeEnvSource(std::function<int()> source) {
  std::lock_guard guard(g_lock);
  g_tradeEnv = std::move(source);
}

void Foundation_SetBrandShortNameSource(std::function<std::string()> source) {
  std::lock_guard guard(g_lock);
  g_brandShortName = std::move(source);
}

int Foundation_GetTradeEnv() {
  std::function<int()> source;
  {
    std::lock_guard guard(g_lock);
    source = g_tradeEnv;
  }
  return source ? source() : 0;
}

std::string Foundation_GetBrandShortName() {
  std::function<std::string()> source;
  {
    std::lock_guard guard(g_lock);
    source = g_brandShortName;
  }
  return source ? source() : std::string();
}
