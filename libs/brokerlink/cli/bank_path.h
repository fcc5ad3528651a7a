// brokerlink-cli's bank and password commands. No export sends them: this is
// a test and demo path past the public header, to the engine behind a
// multi-user handle of the same build (the library hands out its engines'
// addresses as handles). The passwords come from files, are never printed
// and are wiped when the program ends.
#pragma once

#include <string>

struct CliBankPasswords {
  std::string bank;
  std::string fund;
  std::string oldPassword;
  std::string newPassword;
  ~CliBankPasswords();
};

// "bank KIND [AMOUNT]": KIND register (13), contract (14), balance (15),
// records (16), out (17, futures to bank), in (18, bank to futures),
// login-password (20), fund-password (21). Prints "bank N RESULT" (the
// gateway's result; -1 and 1 mean nothing was sent); 0, or 1 for an unknown
// kind or a result of -1.
int Cli_Bank(void* handle, const std::string& kind, double amount, const CliBankPasswords& passwords);
