// The one-line form of the demo's text roads (see road_log.h).
#include "road_log.h"

#include <random>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

RoadLog::RoadLog(std::string path) : m_path(std::move(path)) {
  std::error_code ec;
  fs::create_directories(fs::path(m_path).parent_path(), ec);
  // The "e" flag closes this descriptor on exec, so programs a road starts get the log only as
  // their standard output.
  m_file = std::fopen(m_path.c_str(), "we");
}

RoadLog::~RoadLog() {
  if (m_file) std::fclose(m_file);
}

std::string RoadLog::Capture(const std::function<void()>& road) {
  if (!m_file) {
    road();
    return {};
  }
  // Text still buffered from before must leave now, or it would land in the log as part of this
  // road's output.
  std::fflush(stdout);
  // Where this road's part begins: 0 on the first call, later the end that the previous call's
  // seek left.
  const long from = std::ftell(m_file);
  const int saved = ::dup(STDOUT_FILENO);
  if (saved < 0 || ::dup2(::fileno(m_file), STDOUT_FILENO) < 0) {
    if (saved >= 0) ::close(saved);
    road();
    return {};
  }
  road();
  // Flushed while descriptor 1 is still the log; later, the buffered rest would go to the restored
  // output.
  std::fflush(stdout);
  ::dup2(saved, STDOUT_FILENO);
  ::close(saved);
  // The road wrote through the shared descriptor: read its part back.
  std::fseek(m_file, 0, SEEK_END);
  std::ifstream in(m_path, std::ios::binary);
  in.seekg(from);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void RoadLog::PrintLine(const std::string& name, const RoadOutcome& outcome, const std::string& details) {
  if (outcome.ok) {
    std::printf("%s: ok%s%s\n", name.c_str(), outcome.figures.empty() ? "" : ", ", outcome.figures.c_str());
    return;
  }
  std::string why = outcome.why;
  if (why.empty()) {
    std::istringstream lines(details);
    for (std::string line; std::getline(lines, line);) {
      const auto begin = line.find_first_not_of(" \t\r");
      // Each non-blank line overwrites the one before, so the last one wins, trimmed; blank lines
      // at the end don't count.
      if (begin != std::string::npos) why = line.substr(begin, line.find_last_not_of(" \t\r") + 1 - begin);
    }
  }
  std::printf("%s: FAILED, %s\n", name.c_str(), why.empty() ? "no reason given" : why.c_str());
}

RoadOutcome Road_Failed(const std::string& why) {
  std::printf("  %s\n", why.c_str());
  RoadOutcome outcome;
  outcome.why = why;
  return outcome;
}

std::string Road_RunPassword(const std::string& prefix) {
  static const char kChars[] = "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
  std::random_device device;
  // sizeof counts the closing NUL and the range includes both ends: "abc" has size 4, giving
  // indexes 0 to 2.
  std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof kChars) - 2);
  std::string password = prefix;
  for (int i = 0; i < 12; ++i) password += kChars[pick(device)];
  return password;
}

std::size_t Road_Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  // Stepping past the whole match keeps matches apart: "aa" in "aaaa" counts 2, not 3.
  for (std::size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += what.size()) ++n;
  return n;
}
