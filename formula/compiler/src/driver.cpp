// The compile driver and the library's exports.
//
// One compile: read the function catalogue (parsed again only when its text
// changed), cut the Function blocks off,
// compile each block as a user function (kind 1) and then the rest as the
// formula. One pass: fold full-width characters, read the declarations,
// substitute Chinese keywords and type words, check the Begin/End frame on a
// comment-free copy, translate the body and let the makers write the texts.
// The script is read from memory; the library writes no file and never ends
// the host process: every failure is an error result.
#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <exception>
#include <mutex>
#include <optional>

#include <pthread.h>
#include <unistd.h>

#include "bounded.h"
#include "compiler.h"
#include "platform/codepage.h"
#include "platform/installdir.h"
#include "splitter.h"
#include "text.h"

namespace scriptcc {

namespace {

bool IsValidFunctionName(const std::string& s) {
  if (s.empty()) return false;
  const unsigned char c0 = static_cast<unsigned char>(s[0]);
  if (c0 >= '0' && c0 <= '9') return false;
  for (unsigned char c : s)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c >= 0x80))
      return false;
  return true;
}

// The script as UTF-8: a GBK text converted, the byte-order mark an editor
// may put in front of a UTF-8 file dropped (it is no part of the script).
std::string AsUtf8(const std::string& text) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (text.starts_with(kByteOrderMark)) return AsUtf8(text.substr(kByteOrderMark.size()));
  if (plat::IsValidUtf8(text)) return text;
  return plat::ConvertCodePage(text, plat::kCodePageGbk, plat::kCodePageUtf8);
}

}  // namespace

Compiler::Compiler() {
  diag_.displayName = [this](const std::string& s) { return DisplayNameOf(s); };
}

std::string Compiler::LibraryDir() const {
  if (!libDirOverride_.empty()) return libDirOverride_;
  return plat::ProgramDir() + "/system/formula/lib";
}

void Compiler::ResetCompileState() {
  maker_.Reset();
  cpp_.Reset();
  substitutions_.clear();
  params_.clear();
  vars_.clear();
  diag_.list.Clear();
  returnType_ = kNumeric;
  passKind_ = 0;
  ignoreCase_ = true;
  lexer_.ignoreCase = true;
  diag_.mode = kReportNormal;
  hoistCounts_.clear();
  identifierUses_.clear();
  statementNesting_ = 0;
  returnsSeen_ = 0;
  seriesWrites_.clear();
  varWrites_.clear();
  inPlaceCrossings_.clear();
  depth_ = 0;
  depthReported_ = false;
  loop_ = LoopContext::None;
  indent_ = braceDepth_ = 0;
}

std::string Compiler::LoadClassTemplate(const std::string& className) const {
  const std::string path = LibraryDir() + "/formula.qrx";
  std::FILE* f = std::fopen(path.c_str(), "r");
  if (!f) {
    std::fprintf(stderr, "File %s not found\n", path.c_str());
    return {};
  }
  std::string text;
  char buf[2048];
  while (std::fgets(buf, sizeof buf, f)) text += buf;
  std::fclose(f);
  ReplaceWord(text, "_CLASSNAME_", className);
  return text;
}

namespace {

// A line of the formula's text (the script without its function blocks) as a
// line of the whole script: every block that stands before it adds the line
// feeds between its first and last byte.
int WholeScriptLine(const std::string& script, const std::vector<SyntaxFuncInfo>& blocks, int formulaLine) {
  const auto feeds = [&](int from, int to) {
    return static_cast<int>(std::count(script.begin() + from, script.begin() + to, '\n'));
  };
  int restLine = 1, added = 0, from = 0;
  for (const SyntaxFuncInfo& b : blocks) {
    restLine += feeds(from, b.nBeginPos);
    if (restLine > formulaLine) break;
    added += feeds(b.nBeginPos, b.nEndPos);
    from = b.nEndPos;
  }
  return formulaLine + added;
}

}  // namespace

int Compiler::Compile(const _QXsyntax_InParam& callerIn, _QXsyntax_OutParam& out) {
  if (callerIn.strEngineVer.empty()) return -1;
  _QXsyntax_InParam in = callerIn;
  in.strScript = AsUtf8(in.strScript);

  db_.Reset(LibraryDir() + "/formula.db");
  std::string error;
  if (!catalogue_.Load(LibraryDir() + "/newFun.json", error)) {
    out = {};
    out.vecError.push_back({kCatalogueErrorCode, ErrorList::MessageText(kCatalogueErrorCode) + ": " + error, 0});
    return 1;
  }

  FunctionBlockSplitter splitter(in.strScript);
  splitter.SetBeginWord("Function");
  splitter.SetEndWord("EndFunction");
  splitter.Split();
  std::vector<SyntaxFuncInfo> blocks = splitter.Blocks();

  // A block's name becomes a class nested in the formula's class.
  blockNames_.clear();
  className_ = in.strClassName;
  for (size_t i = 0; i < blocks.size(); ++i) {
    const SyntaxFuncInfo& b = blocks[i];
    int code = IsValidFunctionName(b.strName) ? -1 : 9;
    for (size_t k = 0; k < i && code < 0; ++k)
      if (NameEquals(blocks[k].strName, b.strName, true)) code = 1;
    if (code < 0) code = NameClash(b.strName);
    if (code >= 0) {
      out = {};
      const std::string shown = b.strName.empty() ? std::string("Function") : b.strName;
      out.vecError.push_back({code, in.strFormulaChName + ErrorList::MessageText(code) + "\"" + shown + "\"",
                              b.nStartLine + 1});
      return 1;
    }
    blockNames_.push_back(b.strName);
  }

  for (size_t i = 0; i < blocks.size(); ++i) {
    SyntaxFuncInfo& b = blocks[i];
    _QXsyntax_InParam fin = in;
    fin.nKind = 1;
    fin.strScript = b.strBody;
    fin.strClassName = fin.strFormulaName = fin.strFormulaChName = b.strName;
    fin.nReturnType = b.nReturnType;
    fin.nLineOffset = b.nStartLine;
    // A function sees the functions defined before it.
    fin.vecUserFunc.assign(blocks.begin(), blocks.begin() + static_cast<long>(i));
    _QXsyntax_OutParam fout;
    const int r = CompilePass(fin, fout, false);
    if (r > 0) {
      out.strHeadCode = fout.strHeadCode;
      out.strCppCode = fout.strCppCode;
      out.strExtraCode = fout.strExtraCode;
      out.vecError = fout.vecError;
      out.vecNames1 = fout.vecNames1;
      out.vecNames2 = fout.vecNames2;
      return r;
    }
    b.vecParam = fout.vecParam;
    b.strCppCode = fout.strCppCode;
    b.strHeadCode = fout.strHeadCode;
    b.strCalcCode = fout.strExtraCode;
  }
  _QXsyntax_InParam min = in;
  min.strScript = splitter.RestText();
  min.vecUserFunc = blocks;
  min.nLineOffset = 0;
  const int r = CompilePass(min, out, true);
  if (r > 0 && wholeScriptLines_)
    for (SyntaxErrorInfo& e : out.vecError)
      if (e.nLine > 0) e.nLine = WholeScriptLine(in.strScript, blocks, e.nLine);
  return r;
}

int Compiler::CompilePass(const _QXsyntax_InParam& in, _QXsyntax_OutParam& out, bool mainPass) {
  if (in.strEngineVer.empty()) return -1;
  userFuncs_ = in.vecUserFunc;
  engineVer_ = in.strEngineVer;
  out.strCppCode.clear();
  out.strHeadCode.clear();
  out.vecParam.clear();
  out.vecError.clear();
  out.vecNames1.clear();
  out.vecNames2.clear();
  kind_ = in.nKind;
  className_ = in.strClassName;
  std::string text = NormaliseFullWidth(in.strScript);
  ResetCompileState();
  diag_.list.SetLineOffset(in.nLineOffset);
  diag_.list.SetNamePrefix(in.strFormulaChName);
  lexer_.Reset(text);
  ScanDeclarations();
  if (HasErrors()) {
    out.vecError = diag_.list.Errors();
    return diag_.list.Count();
  }
  ApplySubstitutions(text);
  std::string filtered;
  FilterComments(text, filtered);
  lexer_.SetCurrentLine(0);
  if (!CheckBeginEnd(filtered)) {
    out.vecError = diag_.list.Errors();
    return diag_.list.Count();
  }
  lexer_.Reset(text);
  maker_.SetClassName(in.strClassName);
  maker_.SetNameText(in.strFormulaName);
  maker_.SetChNameText(in.strFormulaChName);
  maker_.SetKind(in.nKind);
  maker_.SetReturnType(in.nReturnType);
  maker_.SetEngineVersion(in.strEngineVer);
  maker_.SetDebug(debug_);
  maker_.SetUserFunctions(mainPass ? in.vecUserFunc : std::vector<SyntaxFuncInfo>{});
  returnType_ = in.nReturnType;
  TranslateBody();

  out.strHeadCode = maker_.MakeHeader();
  cpp_.SetClassTemplate(LoadClassTemplate(in.strClassName));
  cpp_.SetClassName(in.strClassName);
  cpp_.TakeState(maker_);
  cpp_.SetUserFunctions(mainPass ? in.vecUserFunc : std::vector<SyntaxFuncInfo>{});
  out.strCppCode = cpp_.GetBody();
  if (!mainPass) out.strExtraCode = cpp_.GetCalculateText();
  if (mainPass && in.bBoundSeries && kind_ != 1 && !debug_ && !HasErrors()) {
    scriptcc_bounded::BoundInput bound;
    bound.className = in.strClassName;
    for (const auto& v : maker_.GetVarMaker().GetVars())
      if (v.nType == kNumericSeries) bound.series.push_back(v.strName);
    for (const auto& p : maker_.GetParamMaker().GetParams())
      if (p.nType == kNumeric) bound.parameters.push_back(p.strName);
    scriptcc_bounded::BoundSeriesStorage(bound, out.strHeadCode, out.strCppCode);
  }
  out.vecError = diag_.list.Errors();
  out.strParamText = in.strClassName;
  for (const auto& d : params_) out.vecParam.push_back({TypeCodeFromName(d.strType), d.strKey, d.strValue});
  const auto& keys = maker_.GetTimeValueKeys();
  out.vecNames2.insert(out.vecNames2.end(), keys.begin(), keys.end());
  const auto classes = maker_.GetFunClasses();
  out.vecNames1.insert(out.vecNames1.end(), classes.begin(), classes.end());
  out.nReturnType = returnType_;
  return diag_.list.Count();
}

bool Compiler::GetIndicatorType(const _QXsyntax_InParam& in, const std::string& name, std::string& text) {
  kind_ = in.nKind;
  if (in.nKind != 2) return false;
  className_ = in.strClassName;
  db_.Reset(LibraryDir() + "/formula.db");
  blockNames_.clear();
  std::string text0 = NormaliseFullWidth(AsUtf8(in.strScript));
  ResetCompileState();
  lexer_.Reset(text0);
  ScanDeclarations();
  ApplySubstitutions(text0);
  if (FindNoCase(text0, name) < 0 || DeclaredTypeOf(LookupDeclaredName(name)) != kIndicator ||
      FindNoCase(text0, "Create_Indicator") < 0)
    return false;
  lexer_.Reset(text0);
  maker_.SetClassName(in.strClassName);
  maker_.SetNameText(in.strFormulaName);
  maker_.SetChNameText(in.strFormulaChName);
  maker_.SetKind(in.nKind);
  maker_.SetReturnType(in.nReturnType);
  returnType_ = in.nReturnType;
  TranslateBody();
  for (const auto& [key, value] : maker_.GetIndicatorMap())
    if (NameEquals(key, name, true)) {
      text = value;
      return true;
    }
  return false;
}

namespace {

// The stack a compile runs on: the deepest nesting the compiler accepts
// (kMaxNesting levels of parentheses or statements) fits with room to spare,
// also in a sanitizer build. Only the pages a compile touches are used.
constexpr size_t kCompileStack = size_t{256} << 20;

// The thread compiles run on: made once with that stack and kept, since
// making a thread with such a stack at every compile costs more than most
// compiles. A child process made by fork() has no such thread and makes its own.
class CompileThread {
 public:
  static CompileThread& Get() {
    static CompileThread thread;
    return thread;
  }

  // Runs `job` on the thread and waits for it; false when no thread can be made.
  bool Run(const std::function<void()>& job) {
    std::unique_lock lock(m_lock);
    if (m_owner != ::getpid()) {
      pthread_attr_t attr;
      pthread_attr_init(&attr);
      pthread_attr_setstacksize(&attr, kCompileStack);
      const int rc = pthread_create(&m_thread, &attr, &CompileThread::Main, this);
      pthread_attr_destroy(&attr);
      if (rc != 0) return false;
      m_owner = ::getpid();
    }
    m_job = &job;
    m_wake.notify_all();
    m_wake.wait(lock, [this] { return m_job == nullptr; });
    return true;
  }

  ~CompileThread() {
    {
      std::lock_guard lock(m_lock);
      if (m_owner != ::getpid()) return;
      m_stop = true;
    }
    m_wake.notify_all();
    pthread_join(m_thread, nullptr);
  }

 private:
  CompileThread() = default;

  static void* Main(void* arg) {
    auto& self = *static_cast<CompileThread*>(arg);
    std::unique_lock lock(self.m_lock);
    for (;;) {
      self.m_wake.wait(lock, [&self] { return self.m_job != nullptr || self.m_stop; });
      if (self.m_job == nullptr) return nullptr;
      const std::function<void()>* job = self.m_job;
      lock.unlock();
      (*job)();
      lock.lock();
      self.m_job = nullptr;
      self.m_wake.notify_all();
    }
  }

  std::mutex m_lock;
  std::condition_variable m_wake;
  const std::function<void()>* m_job = nullptr;
  bool m_stop = false;
  pid_t m_owner = 0;  // the process whose thread m_thread is; 0 none yet
  pthread_t m_thread{};
};

// Runs `work` on the compile thread, so a host calling from a thread with a
// small stack (a worker, a window thread) is as safe as any; the caller
// waits. Exceptions come back to the caller.
template <class Work>
auto OnCompileStack(Work&& work) -> decltype(work()) {
  using Result = decltype(work());
  std::optional<Result> result;
  std::exception_ptr error;
  const std::function<void()> job = [&] {
    try {
      result.emplace(work());
    } catch (...) {
      error = std::current_exception();
    }
  };
  if (!CompileThread::Get().Run(job)) return work();  // no thread to be had: the caller's own stack
  if (error) std::rethrow_exception(error);
  return std::move(*result);
}

std::mutex& CompileMutex() {
  static std::mutex m;
  return m;
}

Compiler& TheCompiler() {
  static Compiler compiler;
  return compiler;
}

}  // namespace

void SetLibraryDir(const std::string& dir) {
  std::lock_guard lock(CompileMutex());
  TheCompiler().SetLibraryDir(dir);
}

}  // namespace scriptcc

using scriptcc::CompileMutex;
using scriptcc::TheCompiler;

int QXSyntaxCompile(const _QXsyntax_InParam& in, _QXsyntax_OutParam& out) {
  std::lock_guard lock(CompileMutex());
  try {
    return scriptcc::OnCompileStack([&] { return TheCompiler().Compile(in, out); });
  } catch (const std::exception& e) {
    out.vecError.clear();
    out.vecError.push_back({scriptcc::kCatalogueErrorCode, std::string("编译失败: ") + e.what(), 0});
    return 1;
  }
}

bool bGetIndicatorType(const _QXsyntax_InParam& in, const std::string& name, std::string& text) {
  std::lock_guard lock(CompileMutex());
  try {
    return scriptcc::OnCompileStack([&] { return TheCompiler().GetIndicatorType(in, name, text); });
  } catch (const std::exception&) {
    return false;
  }
}

int filteredCommentScript(const std::string& script, std::string& result) {
  scriptcc::Compiler::FilterComments(script, result);
  return 0;
}

void scriptcc::SetWholeScriptLines(bool on) {
  std::lock_guard lock(CompileMutex());
  TheCompiler().SetWholeScriptLines(on);
}

void Formula_setDebugMode(bool on) {
  std::lock_guard lock(CompileMutex());
  TheCompiler().SetDebugMode(on);
}

int QXPolicyEditCompile(const QXPolicyEditCompile_InParam&, QXPolicyEditCompile_OutParam&) { return 0; }
