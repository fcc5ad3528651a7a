// FormulaBars' copies, moves and writes, compiled once here rather than in
// every module that includes the run-time's headers.
#include <cstring>
#include <utility>

#include "formula/formula.h"

// A copy or a move counts as a rewrite of both: whatever either held is gone.
FormulaBars::FormulaBars(const FormulaBars& other) : m_own(other.m_own) { CopyView(other); }

FormulaBars& FormulaBars::operator=(const FormulaBars& other) {
  if (this != &other) {
    m_own = other.m_own;
    CopyView(other);
  }
  return *this;
}

FormulaBars::FormulaBars(FormulaBars&& other) noexcept { swap(other); }

FormulaBars& FormulaBars::operator=(FormulaBars&& other) noexcept {
  if (this != &other) {
    FormulaBars gone;
    gone.swap(other);
    swap(gone);
  }
  return *this;
}

FormulaBars::~FormulaBars() = default;

void FormulaBars::push_back(const TickValue& bar) {
  if (m_sharing) Unshare();
  const TickValue* const before = m_own.data();
  m_own.push_back(bar);
  if (m_own.data() != before) [[unlikely]] ++m_rewrites;  // the bars moved
  SyncOwn();
  // The room a few bars ahead is asked for now, so that a long run's appends
  // do not wait on memory line by line.
  if (m_own.size() + kWriteAheadBars < m_own.capacity()) [[likely]] {
    const char* ahead = reinterpret_cast<const char*>(m_end + kWriteAheadBars);
    __builtin_prefetch(ahead, 1);
    __builtin_prefetch(ahead + 64, 1);
  }
}

void FormulaBars::pop_back() {
  if (m_sharing) Unshare();
  ++m_rewrites;
  m_own.pop_back();
  SyncOwn();
}

TickValue& FormulaBars::MutableBack() {
  if (m_sharing) Unshare();
  ++m_rewrites;
  return m_own.back();
}

void FormulaBars::reserve(size_t n) {
  if (m_sharing) Unshare();
  ++m_rewrites;
  m_own.reserve(n);
  SyncOwn();
}

void FormulaBars::clear() noexcept {
  ++m_rewrites;
  Leave();
  m_own.clear();
  SyncOwn();
}

void FormulaBars::swap(FormulaBars& other) noexcept {
  ++m_rewrites;
  ++other.m_rewrites;
  std::swap(m_data, other.m_data);
  std::swap(m_end, other.m_end);
  std::swap(m_count, other.m_count);
  m_own.swap(other.m_own);
  m_history.swap(other.m_history);
  std::swap(m_sharing, other.m_sharing);
  std::swap(m_total, other.m_total);
}

std::vector<TickValue> FormulaBars::TakeOwn() {
  if (m_sharing) Unshare();
  ++m_rewrites;
  std::vector<TickValue> own;
  own.swap(m_own);
  SyncOwn();
  return own;
}

void FormulaBars::Share(std::shared_ptr<const void> keep, const TickValue* bars, size_t count) noexcept {
  std::vector<TickValue>().swap(m_own);
  m_history = std::move(keep);
  m_data = m_end = bars;
  m_count = 0;
  ++m_rewrites;
  m_sharing = true;
  m_total = count;
}

void FormulaBars::CopyView(const FormulaBars& other) noexcept {
  ++m_rewrites;
  m_history = other.m_history;
  m_sharing = other.m_sharing;
  m_total = other.m_total;
  if (m_sharing) {
    m_data = other.m_data;
    m_end = other.m_end;
    m_count = other.m_count;
  } else {
    SyncOwn();
  }
}

void FormulaBars::Unshare() {
  ++m_rewrites;
  m_own.assign(m_data, m_end);
  Leave();
  SyncOwn();
}

void FormulaBars::Leave() noexcept {
  m_history.reset();
  m_sharing = false;
  m_total = 0;
}
