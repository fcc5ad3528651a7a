// What the snippet dialog does with its input, without a window: the checks
// of a save in their order, the store's answer, the formatter.
//
// Save, in this order: code of 2000 bytes or more (UTF-8: a Chinese
// character counts three) refused with its length; an empty title; an empty
// code; then the store: in modify mode an update, in add mode an add, whose
// 0 (the title exists) is refused. A store that fails (-1) refuses too, with
// "保存代码片段失败" and the store's error, and nothing is lost: the input
// stays in the dialog. The code keeps its double quotes.
#pragma once

#include <string>

#include "library/code_segments.h"

inline constexpr std::size_t kSnippetMaxCodeBytes = 2000;  // 1999 pass

inline constexpr const char* kSnippetTooLong = "代码长度不能超过2000个字符。\n当前代码字符长度为%d，请重新编辑！";
inline constexpr const char* kSnippetNoTitle = "请输入代码段的标题！";
inline constexpr const char* kSnippetNoCode = "代码段为空！";
inline constexpr const char* kSnippetTitleExists = "此标题已经存在！";
inline constexpr const char* kSnippetSaveFailed = "保存代码片段失败";

class CodeSegmentEdit {
 public:
  explicit CodeSegmentEdit(CodeSegmentsManager& store) : m_store(store) {}

  // A new show: the snippet and the mode (true: modify, the title fixed).
  void SetCodeSegment(const CodeSegment& segment, bool titleReadOnly);
  // "" saved (the current snippet is the saved one), else the refusal's text.
  std::string Save(const std::string& title, const std::string& code, const std::string& description);
  // The formatted code; nullopt-like: false when the code is empty (nothing to do).
  static bool Format(const std::string& code, std::string& formatted);

  const CodeSegment& Current() const { return m_current; }
  bool TitleReadOnly() const { return m_titleReadOnly; }
  CodeSegmentsManager& Store() { return m_store; }

 private:
  CodeSegmentsManager& m_store;
  CodeSegment m_current;
  bool m_titleReadOnly = false;
};
