// A strategy model's parameter file: the model's parameter text, kept whole
// in "system/user/<user>/<strategy>_<code>_<cycle count>_<cycle unit>.par"
// below the installation folder. Models equal in strategy, contract, cycle
// count and unit share one file.
#pragma once

#include <string>

#include "settings/strategysettings.h"

class ParameterFile {
 public:
  ParameterFile(const std::string& userId, const AutoTradeParam& param);

  // The path relative to the installation folder; empty when the user id,
  // the strategy name or the contract code cannot be part of a file name
  // (a separator, "..", a NUL): such a model has no parameter file.
  const std::string& Path() const { return m_path; }
  const std::string& Text() const { return m_text; }
  // Reads the whole file; a missing file (or no path) reads as "".
  std::string ReadText();
  // Replaces the file by the text in one step; false when nothing was written.
  bool Write() const;
  // Removes the file; true when there is none afterwards.
  bool Remove() const;

 private:
  std::string m_path;
  std::string m_text;
};
