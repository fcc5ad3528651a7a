// Compile errors: the coded message table, the error list of one compile pass
// and the reporting helpers through which every phase records a fault.
//
// A message is the pass's name prefix, then the table text (or a whole message
// given by the caller), then the subject in double quotes. Lines are counted in
// the text the pass reads; the list adds the pass's line offset, so a fault in
// a Function block carries its line in the whole script.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "formula/scriptcc.h"

namespace scriptcc {

// Code used for faults of the compiler's own data files (not a script fault).
inline constexpr int kCatalogueErrorCode = 22;
// Codes of faults that would otherwise reach g++ or the host (texts in errors.cpp).
inline constexpr int kBadNameCode = 23;        // a name C++ cannot take
inline constexpr int kBadTargetCode = 24;      // an assignment or For loop whose target is no variable
inline constexpr int kTooDeepCode = 25;        // nesting past the limit
inline constexpr int kFormulaNameCode = 26;    // a declared name equal to the formula's own (its class)

class ErrorList {
 public:
  void Clear();
  void SetLineOffset(int offset) { lineOffset_ = offset; }
  void SetNamePrefix(const std::string& prefix) { prefix_ = prefix; }
  static std::string MessageText(int code);
  void Add(const SyntaxErrorInfo& e);
  int HasErrors() const { return errors_.empty() ? 0 : 1; }
  int Count() const { return static_cast<int>(errors_.size()); }
  void SetFailed(int f) { failed_ = f; }
  int Failed() const { return failed_; }
  const std::vector<SyntaxErrorInfo>& Errors() const { return errors_; }

 private:
  std::vector<SyntaxErrorInfo> errors_;
  std::string prefix_;
  int failed_ = 0;
  int lineOffset_ = 0;
};

// Error-reporting modes.
enum ReportMode { kReportSilent = 0, kReportNormal = 1, kReportTooLong = 2 };

class Diagnostics {
 public:
  ErrorList list;
  int mode = kReportNormal;
  // Script wording of a name (declared name or substituted keyword).
  std::function<std::string(const std::string&)> displayName;

  void ReportError(int code, int line, const std::string& subject);
  void ReportMessage(int code, const std::string& message, int line);
  // The current token shown through TokenText: error 10 normally, 21 after an
  // over-long token, nothing in silent mode.
  void ReportUnexpected(int tokenCode, const std::string& tokenText, int line);
};

}  // namespace scriptcc
