// One compile of a script: the state every phase shares and the phases
// themselves, one source file each:
//   prepare.cpp   substitutions, comment filter, Begin/End check
//   declare.cpp   Params/Vars sections, body declarations, declared names
//   stmt.cpp      statements of the body
//   expr.cpp      expressions
//   call.cpp      calls of functions and indicators
//   driver.cpp    the passes of a compile and the library's exports
// The library keeps one Compiler for the process (one compile at a time).
//
// What the generated class looks like (the script's meaning is in
// scriptcc.h, above QXSyntaxCompile):
// - a numeric series parameter of a Function block is a SeriesInput; where a
//   call of it (or of CrossOver/CrossUnder/Average) passes a series variable
//   of the class or Open/High/Low/Close, the class constructor points the
//   input there (Follow, FollowBars: BindSeriesInputs) and the run-time reads
//   it without a copy;
// - a call of a running function of the run-time (Summation, Average,
//   XAverage) whose series argument is Open/High/Low/Close
//   of data source 0 or the newest value of a series variable of the class
//   reads that series in place: o.CalculateOn(SeriesInput::kClose,Length) or
//   o.CalculateOn(A,Length), no input bound and no value stored per call (the
//   run-time keeps to what a stored copy would hold whatever the host does);
//   Highest and Lowest do so for Open/High/Low/Close only; any other
//   argument keeps the call with the value;
// - a CrossOver/CrossUnder call whose two arguments are the newest values of
//   series variables of the class reads those series in place
//   (CalculateOn(A,B), no inputs bound) when the call runs on every pass
//   (outside any If, Else, For or While part, no Return before it) and
//   nothing writes either series after it (assignments and reference
//   arguments are counted per series): the inputs would hold exactly those
//   series' values; any other call keeps its inputs;
// - a For loop tests a whole-number count kept beside its variable (the
//   generated for_syntaxtag); the end bound is read before every test, except
//   one made only of number literals, + - * / and plain numbers (Numeric or
//   int variables and parameters, no references, globals or series) that the
//   body never names (in any letter case) and that is not the loop's
//   variable: that one is worked out once before the first test
//   (for_syntaxtag_end). How the variable follows the count depends on the
//   body:
//   - a body that writes the variable (an assignment, a reference argument,
//     a For loop over it) or a loop over a reference parameter (another
//     reference the body writes may name the same variable of the caller):
//     the step (ForStepUp/ForStepDown) sets the variable to its rounded value
//     plus or minus one and rounds again only when the body changed it;
//   - any other body, from a start written as a whole number literal (0 to
//     the int maximum): the variable is set to the count before every test
//     (I=for_syntaxtag,for_syntaxtag<=...;++for_syntaxtag), so after the
//     loop it holds what the step gave (one past the bound, the start when no
//     pass ran, the count where Break left), and what the body reads of it
//     is the count: a subscript P[I] becomes an int offset;
//   - any other body from any other start: the variable holds the start in
//     the first pass (a fraction stays), then the count (I=++for_syntaxtag);
// - a While condition or For end bound with hoisted calls re-runs them
//   before every test; subscripts and indicator offsets keep their hoisted
//   statements; each hoisted maths call gets its own member (pow_, pow_2,
//   ...); TrueHigh/TrueLow/TrueRange written with parentheses become member
//   objects too;
// - the plain variables of a class (Numeric, Bool and int Vars, hoisted maths
//   results and the results of calls, ..._syntaxtagN_) are locals declared at
//   the head of Calculate with the values InitVar gave them (VarMaker::
//   IsLocal): InitVar ran first in every Calculate, and no other method reads
//   them (with --debug the declared and hoisted ones stay members: the
//   trace's printfInlineVar reads them). Text, series, arrays and globals
//   stay members;
// - array elements are read and written through the class's static member
//   ArrayCell_syntaxtag (kArrayCell), written into a class that uses them;
// - the generated classes (the formula's and its functions') are final, so
//   their virtual methods are called directly, and InitVar, which only
//   Calculate's first statement calls, is always inlined there;
// - a Calculate whose body reads data source 0 (Data(0)., Data().: prices,
//   bar times, the code of an order) takes it once after its locals
//   (kFirstDataLocal: only the host binds and unbinds data sources, never
//   while Calculate runs); other sources are left as written;
// - ADD_VAR_VALUE counts positions among the Numeric/int parameters only (the
//   host sends one value per SET_VAR_STRING entry);
// - debug traces use snprintf into the record's fields with a format that
//   fits the value's type (%.2f, %d, %s with c_str()), never a zero-length
//   format;
// - indentation of the generated text stops at 16 tabs.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "catalogue.h"
#include "errors.h"
#include "lexer.h"
#include "makers.h"
#include "tokens.h"
#include "vocab.h"

namespace scriptcc {

struct SyntaxDeclInfo {
  std::string strType;      // English type word
  std::string strTypeText;  // type word as written
  std::string strName;      // C++ name
  std::string strKey;       // name as written
  std::string strValue;     // initial value text
};

// What the call translation knows of a callable name.
struct FunctionInfo {
  std::string cppName;
  int kind = 0;    // 0 user function of this compile, 1 system function, 2 user formula, 3 system formula
  int manage = 0;  // 1 FUN_SYS, 2 FUN_INSERT_PARAM, 3 FUN_REPLACE_FUNNAME, 4 FUN_ADDBRA
  int paramCheck = 0;  // 1 no check
  std::vector<std::pair<int, std::string>> params;
  int resultType = kNumeric;
  std::string prefix;
  std::vector<std::string> leading, trailing;
};

enum class LoopContext { None, For, While, ReturnExpr };

// Deepest nesting of parentheses, "!" and statements inside statements: well
// below what the compile's stack holds (the driver compiles on a thread of its
// own with a stack sized for it).
inline constexpr int kMaxNesting = 4000;

class Compiler {
 public:
  Compiler();

  // Exports (driver.cpp).
  int Compile(const _QXsyntax_InParam& in, _QXsyntax_OutParam& out);
  bool GetIndicatorType(const _QXsyntax_InParam& in, const std::string& name, std::string& text);
  void SetDebugMode(bool on) { debug_ = on; }
  void SetWholeScriptLines(bool on) { wholeScriptLines_ = on; }
  void SetLibraryDir(const std::string& dir) { libDirOverride_ = dir; }
  std::string LibraryDir() const;

  // Script preparation (prepare.cpp).
  void ApplySubstitutions(std::string& text);
  static void FilterComments(const std::string& script, std::string& result);
  bool CheckBeginEnd(const std::string& filtered);

 private:
  // One more level of nesting for the life of the guard; past the limit the
  // first guard records the error and every guard says no.
  class DepthGuard {
   public:
    explicit DepthGuard(Compiler& c) : c_(c) {
      if (++c_.depth_ > kMaxNesting && !c_.depthReported_) {
        c_.depthReported_ = true;
        c_.ReportError(kTooDeepCode, c_.Line(), "");
      }
    }
    ~DepthGuard() { --c_.depth_; }
    bool ok() const { return c_.depth_ <= kMaxNesting; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;

   private:
    Compiler& c_;
  };

  // driver.cpp
  int CompilePass(const _QXsyntax_InParam& in, _QXsyntax_OutParam& out, bool mainPass);
  void ResetCompileState();
  std::string LoadClassTemplate(const std::string& className) const;

  // Tokens.
  void Next();
  int Peek() { return lexer_.GetToken(1); }
  int Line() const { return lexer_.CurrentLine(); }
  // Line of the token read before the current one: where a fault found at the
  // current token (a missing ";", a wrong argument count) belongs.
  int PrevLine() const { return prevTokenLine_; }
  void Expect(int token);
  void ReportUnexpected() { diag_.ReportUnexpected(tok_, tokText_, Line()); }
  void ReportError(int code, int line, const std::string& subject) { diag_.ReportError(code, line, subject); }
  bool HasErrors() const { return diag_.list.HasErrors() != 0; }
  void OptionalColon();

  // declare.cpp
  int ScanDeclarations();
  void TranslateSection(int section);
  NodePtr TranslateSectionDecl(int section);
  NodePtr TranslateLocalDecl(std::string& statement);
  NodePtr TranslateLocalDecls();
  bool CheckDeclaredName(const std::string& name);
  // The error code a declared or function name gets, -1 when it is free.
  int NameClash(const std::string& name) const;
  void DeclareFromNode(int kind, const SyntaxNode& node, int typeCode);
  std::string LookupDeclaredName(const std::string& name) const;
  bool IsDeclaredName(const std::string& name) const;
  int DeclaredTypeOf(const std::string& cppName) const;
  std::string DisplayNameOf(const std::string& text) const;
  const SyntaxDeclInfo* FindDeclByKey(const std::string& key) const;

  // stmt.cpp
  void TranslateBody();
  std::vector<NodePtr> TranslateStatementList(bool single = false);
  NodePtr TranslateStatement();
  NodePtr TranslateIf();
  NodePtr TranslateWhile();
  NodePtr TranslateFor();
  // The uses so far of the declared plain numbers a For loop's end bound
  // reads (keys: the names as written, in lower case), when the bound reads
  // nothing else; false when it reads anything else.
  bool ForBoundUses(const std::string& boundText, const std::string& loopVar,
                    std::vector<std::pair<std::string, long>>& uses) const;
  NodePtr TranslateBreak();
  NodePtr TranslateContinue();
  NodePtr TranslateReturn();
  NodePtr TranslateAssignment();
  std::string AssignmentText(const std::string& name, int line);
  NodePtr TranslateElementAssignment();
  NodePtr TranslateCallStatement();
  std::string MakeAssignmentText(const std::string& target, const std::string& code, const std::string& value) const;
  std::string AssignmentTrace(const std::string& scriptName, const std::string& cppName, int type) const;
  std::string LineTrace(int line) const;

  // expr.cpp
  ValueKind ValueOf(const SyntaxNode& n) const;
  bool RequireValue(const SyntaxNode& n);
  bool RequireNumber(const SyntaxNode& n, const std::string& subject);
  NodePtr ParseLogical();
  NodePtr ParseComparison();
  NodePtr ParseAdditive();
  NodePtr ParseMultiplicative();
  NodePtr ParsePrimary();
  NodePtr ParseIdentifier();
  NodePtr CombineBinary(int opTok, const std::string& opText, NodePtr left, NodePtr right);
  std::string MakeCompareText(const std::string& l, const std::string& op, const std::string& r) const;
  std::string MakeOperatorText(const std::string& l, const std::string& op, const std::string& r);
  std::string MakeSeriesAccess(int type, const std::string& name, const std::string& offset, bool writing) const;
  std::string MakeDataSource(const std::string& name, bool& isData);
  std::string ResolveWordText(const std::string& name);
  void TranslateSubscript(SyntaxNode& node, const std::string& name);
  void TranslateIndicatorRef(SyntaxNode& node, const std::string& source, const std::string& d);
  bool IsValidIndicatorTarget(const std::string& source, const std::string& target) const;
  std::pair<std::string, int> AssignTargetText(const std::string& name);
  std::string MemberObjectName(const std::string& cls) const;

  // call.cpp
  bool LookupFunctionInfo(const std::string& name, FunctionInfo& info) const;
  void TranslateCall(SyntaxNode& node, const std::string& name);
  bool CheckArguments(const std::string& name, const FunctionInfo& info, std::vector<NodePtr>& args);
  void MakePlainCall(const std::string& name, SyntaxNode& node, const std::vector<NodePtr>& args,
                     const FunctionInfo& info, bool hoist);
  void MakeFunctionObjectCall(const std::string& name, SyntaxNode& node, const std::vector<NodePtr>& args,
                              const FunctionInfo& info);
  void MakeBareCall(SyntaxNode& node, const std::string& name);
  void MakeBareFunctionObject(SyntaxNode& node, const std::string& name);
  std::string BareFunctionArgument(const std::string& text) const;
  // A plotted value that is one read of a Numeric series ("NsRight(S,i)")
  // read as stored ("Ns(S,i)"): a bar without a value reaches the plot as
  // the invalid value, not as 0. Any other text stays.
  static std::string PlotValueText(const std::string& text);
  // The series variable of this class whose newest value `argText` reads
  // (NsRight(name,0)), or "".
  std::string NewestOfOwnSeries(const std::string& argText) const;
  // A crossing's call that may read the caller's two series in place, when
  // neither is written after it (decided at the end of the body).
  void NoteInPlaceCrossing(const std::string& object, const std::string& callText,
                           const std::vector<std::string>& argTexts);
  // Apply the crossings noted in this body whose series stayed unwritten.
  void ResolveInPlaceCrossings(std::string& body);
  // The source a running function of the run-time (`cls`) reads in place
  // when its series argument is `argText`: "SeriesInput::kClose" (Open,
  // High, Low) for a price of data source 0's bars, the name of a series
  // variable of this class for its newest value; "" for any other argument
  // or class (the call with the value then stands).
  std::string InPlaceSource(const std::string& cls, const std::string& argText) const;
  // Point the series inputs of a function object at the caller's series or
  // bar prices its arguments read (params: the input members by position).
  void BindSeriesInputs(const std::string& object, const std::vector<std::string>& params,
                        const std::vector<std::string>& argTexts);
  // The input members of the series parameters of a user function or of the
  // run-time class `name` ("" for other parameters; none for other classes).
  std::vector<std::string> SeriesInputMembers(const std::string& name, const FunctionInfo& info) const;

  // State of the process (kept between compiles).
  bool debug_ = false;
  bool wholeScriptLines_ = false;
  std::string libDirOverride_;
  FuncCatalogue catalogue_;
  std::string catalogueError_;
  FormulaDbLookups db_;  // formula.db, asked once per name while the file stays the same

  // State of one pass.
  Diagnostics diag_;
  Lexer lexer_{diag_};
  TB2CPPMaker maker_;
  CppMaker cpp_;
  std::vector<SyntaxDeclInfo> params_, vars_;
  std::vector<std::pair<std::string, std::string>> substitutions_;  // English -> script word
  std::vector<SyntaxFuncInfo> userFuncs_;
  std::vector<std::string> blockNames_;  // every Function block's name of this compile
  std::string className_;                // the class being generated
  std::string engineVer_;
  int kind_ = 0;
  int returnType_ = kNumeric;
  int passKind_ = 0;
  bool ignoreCase_ = true;
  std::map<std::string, int> hoistCounts_;

  // Translator state.
  int tok_ = T_EOF;
  std::string tokText_;
  long tokenCount_ = 0;
  // Identifier tokens read so far in this pass, by their text in lower case.
  std::map<std::string, long> identifierUses_;
  int prevTokenLine_ = 0;
  LoopContext loop_ = LoopContext::None;
  int indent_ = 0;
  int braceDepth_ = 0;
  int depth_ = 0;
  bool depthReported_ = false;
  // Statements read inside an If, Else, For or While part: above 0, a
  // statement need not run on every pass.
  int statementNesting_ = 0;
  // Return statements read so far in this pass.
  long returnsSeen_ = 0;
  // Writes (assignments, reference arguments) of each series variable read
  // so far in this pass, by its C++ name.
  std::map<std::string, long> seriesWrites_;
  // The same for the other variables (a For loop over one counts as a write).
  std::map<std::string, long> varWrites_;
  struct InPlaceCrossing {
    std::string object;    // the crossing's member object
    std::string callText;  // its call as written
    std::string series[2];
    long writes[2] = {0, 0};  // the series' writes when the call was read
  };
  std::vector<InPlaceCrossing> inPlaceCrossings_;
};

}  // namespace scriptcc
