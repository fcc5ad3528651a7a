// Error table and reporting helpers; see errors.h.
#include "errors.h"

#include <map>

#include "tokens.h"

namespace scriptcc {

void ErrorList::Clear() {
  errors_.clear();
  failed_ = 0;
  prefix_.clear();
  lineOffset_ = 0;
}

std::string ErrorList::MessageText(int code) {
  static const std::map<int, std::string> table = {
      {0, "缺少函数体"},       {1, "重复定义"},         {2, "和函数重名"},
      {3, "和关键字重名"},     {4, "参数重复定义"},     {5, "变量重复定义"},
      {6, "函数调用参数出错"}, {7, "找不到函数"},       {8, "函数返回值出错"},
      {9, "缺少标识符"},       {10, "意外标识符"},      {11, "运算符左右数据类型不匹配 "},
      {12, "未知标识符"},      {13, "括号不匹配"},      {14, "非法数据类型"},
      {15, "非法数据值"},      {16, "非法数据源"},      {17, "逻辑表达式判断太多"},
      {18, "缺少执行语句"},    {19, "缺少表达式"},      {20, "表达式不完整"},
      {kCatalogueErrorCode, "函数库文件错误"}, {kBadNameCode, "非法标识符"},
      {kBadTargetCode, "非法赋值对象"},        {kTooDeepCode, "嵌套层次太深"},
      {kFormulaNameCode, "和公式名重名"}};
  auto it = table.find(code);
  return it == table.end() ? std::string() : it->second;
}

void ErrorList::Add(const SyntaxErrorInfo& e) {
  errors_.push_back({e.nCode, prefix_ + e.strMsg, e.nLine + lineOffset_});
}

void Diagnostics::ReportError(int code, int line, const std::string& subject) {
  std::string msg = ErrorList::MessageText(code);
  if (!subject.empty()) msg += "\"" + (displayName ? displayName(subject) : subject) + "\"";
  list.Add({code, msg, line});
  list.SetFailed(1);
}

void Diagnostics::ReportMessage(int code, const std::string& message, int line) {
  list.Add({code, message, line});
}

void Diagnostics::ReportUnexpected(int tokenCode, const std::string& tokenText, int line) {
  const std::string shown = TokenText(tokenCode, tokenText);
  const std::string subject = displayName ? displayName(shown) : shown;
  if (mode == kReportNormal)
    ReportMessage(10, "意外标识符:\t" + subject, line);
  else if (mode == kReportTooLong)
    ReportMessage(21, "参数太长:\t" + subject, line);
}

}  // namespace scriptcc
