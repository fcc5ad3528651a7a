// The window-free pieces of the check, compile and build.
#include "documents/build_steps.h"

#include "foundation/text.h"

// Kind 3 gives 0, as does every kind but 0 and 4. The result differs from Build_CompileKind for a
// kind such as 255: 0 here, 1 there.
int Build_CheckKind(int documentKind) {
  if (documentKind == 0) return 1;
  return documentKind == 4 ? 2 : 0;
}

int Build_CompileKind(int kind) {
  if (kind == 2 || kind == 3) return 0;
  return kind == 4 ? 2 : 1;
}

std::string Build_PatchHeader(std::string header, bool noLogPath, const std::string& importCode) {
  if (!noLogPath) {
    // The declaration goes on a line of its own before the line of InitVar
    // (the generated class writes attributes in front of it).
    static const std::string initVar = "void InitVar()", declaration = "std::string m_policyLogPath;\r\n";
    // The insertion pushes the match on by the declaration's length, so `at` skips both texts;
    // otherwise the same InitVar would be found again without end.
    for (auto at = header.find(initVar); at != std::string::npos; at = header.find(initVar, at)) {
      // At 0 there is nothing before the match, and `at - 1` would wrap round and search from the
      // end of the header.
      const auto newline = at == 0 ? std::string::npos : header.rfind('\n', at - 1);
      const std::size_t lineStart = newline == std::string::npos ? 0 : newline + 1;
      header.insert(lineStart, declaration);
      at += declaration.size() + initVar.size();
    }
    Str_ReplaceAllInPlace(header, "FORMULA_INIT",
                          "FORMULA_INIT\r\nm_policyLogPath=Formula_GetAppPath1()+\"/system/error/FormulaLog/\"+ "
                          "m_fomulaChName + \".txt\";");
  }
  // Runs after the log path step, so the import code lands directly behind FORMULA_INIT and ahead
  // of the m_policyLogPath assignment.
  if (header.find("strImportIndicator9527") != std::string::npos) {
    Str_ReplaceAllInPlace(header, "FORMULA_INIT", "FORMULA_INIT\r\n" + importCode);
  }
  return header;
}

std::string Build_PatchBody(std::string body) {
  // One definition is appended however many calls the body holds. The searched text stays, so
  // patching the result again would define the function twice.
  if (body.find("m_SysFunPtr->CalXma") != std::string::npos) body += "bool  DLLEXPORT HasFutureData(){return true;}";
  return body;
}

namespace {

// `line` must hold one of the two error markers; Build_ParseErrors checks that first.
std::string ErrorRow(const std::string& line) {
  static const std::string gcc = ": error: ", part = ") : error";
  std::string row;
  if (const auto at = line.find(gcc); at != std::string::npos) {
    row = line.substr(at + gcc.size());
    static const std::string member = "'class SysFunction' has no member named '";
    if (row.rfind(member, 0) == 0) {
      const auto end = row.find('\'', member.size());
      row = "'" + row.substr(member.size(), end == std::string::npos ? std::string::npos : end - member.size()) +
            "' 没有定义!";
    }
  } else {
    const auto marker = line.find(part);
    // The 6 steps over ") : er" and with it the marker's own colon: "a.cpp(5) : error C2065: text"
    // gives " text", the blank kept.
    const auto colon = line.find(':', marker + 6);
    row = colon == std::string::npos ? line : line.substr(colon + 1);
    Str_ReplaceAllInPlace(row, "不是“SysFunction”的成员", "没有定义!");
  }
  Str_ReplaceAllInPlace(row, "FormulaBase::", "");
  return row;
}

}  // namespace

BuildErrors Build_ParseErrors(const std::string& output) {
  BuildErrors result;
  // Can be true with no rows: "LINK : fatal error LNK1104" holds the word but neither marker.
  result.failed = output.find("error") != std::string::npos;
  if (!result.failed) return result;
  std::vector<std::string> lines;
  Str_Split("\r\n", output, lines);
  // The first piece never becomes a row, though an "error" in it still sets `failed`.
  for (size_t i = 1; i < lines.size(); ++i) {
    std::string line = lines[i];
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    if (line.find(": error: ") != std::string::npos || line.find(") : error") != std::string::npos) {
      result.rows.push_back(ErrorRow(line));
    }
  }
  return result;
}

std::string Build_RunnerMessage(int result, const std::string& output) {
  switch (result) {
    case 1:
    case 3: return {};
    case 4: return "buildpipe.exe buildpipe不存在,编译错误 COMPILE_THREAD_ERR";
    case 5: return "读管道，并显示buildpipe从管道中返回的输出信息错误 COMPILE_READ_DATA_ERR";
    default: return output;
  }
}

std::string Build_LogHeader(const std::string& name, int year, int month, int day, int hour, int minute,
                            int second) {
  // Month and day are padded with blanks, the time with zeros: month 3 prints " 3", hour 9 prints
  // "09".
  return Str_Format("-----type:%s----name:%s--time:%d-%2d-%2d %02d:%02d:%02d-----\n", "Dll", name.c_str(), year,
                    month, day, hour, minute, second);
}
