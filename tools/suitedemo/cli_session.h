// brokerlink-cli, the trading API library's host program, as the demo's API
// roads type to it: its standard input and output on pipes, each command and
// answer printed into the road's details.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/process.h"

// brokerlink-cli with its standard input and output on pipes.
class CliSession {
 public:
  CliSession() = default;
  CliSession(const CliSession&) = delete;
  CliSession& operator=(const CliSession&) = delete;
  ~CliSession() {
    if (m_in >= 0) ::close(m_in);
    if (m_out >= 0) ::close(m_out);
    if (m_pid > 0) plat::StopProcess(m_pid);
  }

  // Starts `program` with `args`, BROKERLINK_CONFIG naming `config`.
  bool Start(const std::string& program, const std::vector<std::string>& args, const std::string& config) {
    int toChild[2], fromChild[2];
    if (::pipe2(toChild, O_CLOEXEC) != 0) return false;
    if (::pipe2(fromChild, O_CLOEXEC) != 0) {
      ::close(toChild[0]);
      ::close(toChild[1]);
      return false;
    }
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargs;
    for (std::string& a : argv) cargs.push_back(a.data());
    cargs.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::dup2(toChild[0], 0);
      ::dup2(fromChild[1], 1);
      ::setenv("BROKERLINK_CONFIG", config.c_str(), 1);
      ::execv(program.c_str(), cargs.data());
      ::_exit(127);
    }
    ::close(toChild[0]);
    ::close(fromChild[1]);
    m_in = toChild[1];
    m_out = fromChild[0];
    if (pid < 0) return false;
    m_pid = pid;
    return true;
  }

  // Writes one command line; false when the program has gone.
  bool Send(const std::string& line) {
    std::printf("  > %s\n", line.c_str());
    const std::string text = line + "\n";
    return ::write(m_in, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  }

  // The next line the program printed; false after `seconds` or at its end.
  bool ReadLine(std::string& line, int seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (;;) {
      const size_t end = m_buffer.find('\n');
      if (end != std::string::npos) {
        line = m_buffer.substr(0, end);
        m_buffer.erase(0, end + 1);
        std::printf("  < %s\n", line.c_str());
        return true;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd p{m_out, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
      char chunk[4096];
      const ssize_t n = ::read(m_out, chunk, sizeof chunk);
      if (n <= 0) return false;
      m_buffer.append(chunk, static_cast<size_t>(n));
    }
  }

  // Closes its input and waits for its exit status (-1: none in 30 s).
  int Finish() {
    ::close(m_in);
    m_in = -1;
    const auto status = plat::WaitProcess(m_pid, std::chrono::seconds(30));
    if (status) m_pid = -1;
    return status ? *status : -1;
  }

 private:
  pid_t m_pid = -1;
  int m_in = -1;
  int m_out = -1;
  std::string m_buffer;
};

