// brokerlink-cli as a user runs it in the road tests: its standard input and
// output on pipes, commands typed one by one, answers read line by line.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "testing/simfront.h"
#include "testing/suite_test.h"

namespace brokerlink_test {

using Clock = std::chrono::steady_clock;

class Cli {
 public:
  // `errFile`: where its standard error goes (empty: nowhere).
  explicit Cli(const std::vector<std::string>& args, const std::string& errFile = {}) {
    int in[2], out[2];
    if (::pipe2(in, O_CLOEXEC) != 0) return;
    if (::pipe2(out, O_CLOEXEC) != 0) {
      ::close(in[0]);
      ::close(in[1]);
      return;
    }
    const std::string program = suitetest::BuiltSuiteDir() + "/brokerlink-cli";
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargs;
    for (std::string& a : argv) cargs.push_back(a.data());
    cargs.push_back(nullptr);
    const std::string err = errFile.empty() ? std::string("/dev/null") : errFile;
    m_pid = ::fork();
    if (m_pid == 0) {
      ::dup2(in[0], 0);
      ::dup2(out[1], 1);
      const int fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (fd >= 0) ::dup2(fd, 2);
      ::execv(program.c_str(), cargs.data());
      ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    m_in = in[1];
    m_out = out[0];
  }
  Cli(const Cli&) = delete;
  Cli& operator=(const Cli&) = delete;
  ~Cli() {
    Finish();
    if (m_out >= 0) ::close(m_out);
  }

  // The end of its input (the program releases the library and ends), then
  // its exit status; none when it was still running after 30 s (then killed).
  std::optional<int> Finish() {
    if (m_in >= 0) ::close(m_in);
    m_in = -1;
    if (m_pid <= 0) return m_status;
    const auto end = Clock::now() + std::chrono::seconds(30);
    int status = 0;
    while (::waitpid(m_pid, &status, WNOHANG) == 0) {
      if (Clock::now() > end) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, &status, 0);
        m_pid = -1;
        return m_status;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    m_pid = -1;
    if (WIFEXITED(status)) m_status = WEXITSTATUS(status);
    return m_status;
  }

  void Send(const std::string& line) const {
    const std::string text = line + "\n";
    ASSERT_EQ(::write(m_in, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  }

  // The next line of output; false after 30 s without one.
  bool Line(std::string& line) {
    const auto end = Clock::now() + std::chrono::seconds(30);
    for (;;) {
      const size_t at = m_buffer.find('\n');
      if (at != std::string::npos) {
        line = m_buffer.substr(0, at);
        m_buffer.erase(0, at + 1);
        return true;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
      if (left <= 0) return false;
      pollfd p{m_out, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left)) <= 0) continue;
      char chunk[4096];
      const ssize_t n = ::read(m_out, chunk, sizeof chunk);
      if (n <= 0) return false;
      m_buffer.append(chunk, static_cast<size_t>(n));
    }
  }

  // A command whose answer is a line "<header> N" and N rows: the rows.
  std::vector<std::string> Rows(const std::string& command) {
    Send(command);
    std::string line;
    while (Line(line)) {
      if (line.rfind(command + " ", 0) != 0) continue;
      const int count = std::atoi(line.c_str() + command.size() + 1);
      std::vector<std::string> rows;
      for (int i = 0; i < count && Line(line); ++i) rows.push_back(line);
      return rows;
    }
    return {};
  }

  // Runs `command` until `done` holds for its rows (60 s at most).
  bool WaitRows(const std::string& command, const std::function<bool(const std::vector<std::string>&)>& done,
                std::vector<std::string>* rows = nullptr) {
    const auto end = Clock::now() + std::chrono::seconds(60);
    while (Clock::now() < end) {
      const std::vector<std::string> got = Rows(command);
      if (done(got)) {
        if (rows) *rows = got;
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }

  // The reply line of a one-line command.
  std::string Reply(const std::string& command) {
    Send(command);
    std::string line;
    return Line(line) ? line : std::string();
  }

 private:
  pid_t m_pid = -1;
  int m_in = -1;
  int m_out = -1;
  std::optional<int> m_status;
  std::string m_buffer;
};

// Word `n` (from 0) of a row.
inline std::string Word(const std::string& row, size_t n) {
  std::istringstream in(row);
  std::string word;
  for (size_t i = 0; i <= n; ++i) in >> word;
  return word;
}

// simfront with rb2505, rb2510 (a combination's legs) and m2509, and their quotes.
inline suitetest::SimFront::Options TwoContracts() {
  suitetest::SimFront::Options o;
  o.files["instruments.json"] = R"({"instruments":[
    {"code":"rb2505","exchange":"SHFE","name":"螺纹钢2505","product":"rb","multiple":10,"tick":1,
     "preSettlement":3500,"upperLimit":3745,"lowerLimit":3255,"longMargin":0.1,"shortMargin":0.1,
     "expireDate":"20250515","commission":{"openByMoney":0.0001,"closeByMoney":0.0001,"closeTodayByMoney":0.0001}},
    {"code":"rb2510","exchange":"SHFE","name":"螺纹钢2510","product":"rb","multiple":10,"tick":1,
     "preSettlement":3450,"upperLimit":3690,"lowerLimit":3210,"longMargin":0.1,"shortMargin":0.1,
     "expireDate":"20251015","commission":{"openByMoney":0.0001,"closeByMoney":0.0001,"closeTodayByMoney":0.0001}},
    {"code":"m2509","exchange":"DCE","name":"豆粕2509","product":"m","multiple":10,"tick":1,
     "preSettlement":2900,"longMargin":0.08,"shortMargin":0.08,"expireDate":"20250914",
     "commission":{"openByVolume":1.5,"closeByVolume":1.5,"closeTodayByVolume":0}}]})";
  o.files["quotes.json"] = R"({"quotes":[
    {"code":"rb2505","last":3500,"bid":3499,"ask":3500},
    {"code":"rb2510","last":3450,"bid":3449,"ask":3450},
    {"code":"m2509","last":2905,"bid":2904,"ask":2905}]})";
  return o;
}

inline bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace brokerlink_test
