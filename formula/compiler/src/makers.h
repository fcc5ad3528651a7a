// The code makers: they collect what a script declares and uses while it is
// translated and write the C++ header and body of the generated class.
//
// FunMaker: function-object members and the USE_MAP method.
// ParamMaker: parameter members and the methods through which the host sets them.
// VarMaker: variable members, InitVar and FirstInitVar.
// TB2CPPMaker: owns the three and writes the header text.
// CppMaker: takes a snapshot of a TB2CPPMaker and writes the body text.
#pragma once

#include <map>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "formula/scriptcc.h"

namespace scriptcc {

struct SyntaxVarInfo {
  int nType = 0;
  std::string strName;
  std::string strValue;
  bool bTrace = false;
};

class FunMaker {
 public:
  using Member = std::pair<std::string, std::string>;  // class, member
  void Reset();
  bool Add(const std::string& cls, const std::string& member);
  int GetCount() const { return counter_; }
  std::string NewTag() const;
  std::string MakeMembers() const;
  std::string MakeUseMap() const;
  void BuildText() { text_ = "public:\n" + MakeMembers() + MakeUseMap(); }
  const std::string& GetText() const { return text_; }
  const std::vector<Member>& GetMembers() const { return members_; }
  const std::vector<Member>& GetClasses() const { return classes_; }
  // A statement of the constructor that points a member's input at its source.
  void AddBinding(const std::string& statement) { bindings_.push_back(statement); }
  // Drop the bindings of the member object `object`.
  void DropBindings(const std::string& object) {
    const std::string head = object + ".";
    std::erase_if(bindings_, [&](const std::string& b) { return b.compare(0, head.size(), head) == 0; });
  }
  const std::vector<std::string>& GetBindings() const { return bindings_; }

 private:
  std::vector<Member> members_;
  std::vector<std::string> bindings_;
  std::vector<Member> classes_;
  int counter_ = 1;
  std::string text_ = "public:\n";
};

class ParamMaker {
 public:
  void Reset();
  bool Add(const SyntaxParamInfo& p) {
    params_.push_back(p);
    return true;
  }
  void AddName(const std::string& n) { names_.push_back(n); }
  const std::vector<std::string>& GetArgNames() const { return argNames_; }
  const std::vector<SyntaxParamInfo>& GetParams() const { return params_; }
  std::string MakeMembers() const;
  std::string MakeArgList();
  std::string MakeIntoValueInit();
  std::string MakeSetFormlaVarString() const;
  std::string MakeSetFormlaVar() const;
  void BuildText();
  const std::string& GetText() const { return text_; }
  const std::string& ParamTrace() const { return paramTrace_; }
  void SetKind(int k) { kind_ = k; }
  bool debug = false;

 private:
  std::vector<std::string> names_;
  std::vector<std::string> argNames_;
  std::vector<SyntaxParamInfo> params_;
  std::string text_ = "public:\n";
  std::string paramTrace_;
  int kind_ = 0;
};

class VarMaker {
 public:
  void Reset();
  bool Add(const SyntaxVarInfo& v);
  // Whether the variable lives in Calculate rather than in the class: a plain
  // number, Bool or int that InitVar would set afresh at every call and that
  // no other method reads (the debug trace's printfInlineVar reads the traced
  // ones).
  bool IsLocal(const SyntaxVarInfo& v) const;
  std::string MakeMembers() const;
  std::string MakeInitVar() const;
  // The declarations of the local variables, first statements of Calculate.
  std::string MakeLocals() const;
  void BuildText() { text_ = "public:\n" + MakeMembers() + MakeInitVar(); }
  const std::string& GetText() const { return text_; }
  void SetKind(int k) { kind_ = k; }
  const std::vector<SyntaxVarInfo>& GetVars() const { return vars_; }
  bool debug = false;

 private:
  std::vector<SyntaxVarInfo> vars_;
  std::unordered_set<std::string> names_;
  std::string text_ = "public:\n";
  int kind_ = 0;
};

class TB2CPPMaker {
 public:
  void Reset();
  void SetClassName(const std::string& n) { className_ = n; }
  const std::string& GetClassName() const { return className_; }
  bool AddParam(const SyntaxParamInfo& p) { return params_.Add(p); }
  void AddParamName(const std::string& n) { params_.AddName(n); }
  bool AddVar(const SyntaxVarInfo& v) { return vars_.Add(v); }
  bool AddFunMember(const std::string& cls, const std::string& member) { return funs_.Add(cls, member); }
  void AddInputBinding(const std::string& statement) { funs_.AddBinding(statement); }
  void DropInputBindings(const std::string& object) { funs_.DropBindings(object); }
  bool AddIndicator(const std::string& key, const std::string& value);
  void AddTimeValueKey(const std::string& key);
  const std::vector<std::string>& GetTimeValueKeys() const { return timeKeys_; }
  std::vector<std::string> GetFunClasses() const;
  std::string NewFunTag() const { return funs_.NewTag(); }
  const std::map<std::string, std::string>& GetIndicatorMap() const { return indicators_; }
  void SetKind(int k) { kind_ = k; }
  int GetKind() const { return kind_; }
  void SetReturnType(int t) { returnType_ = t; }
  int GetReturnType() const { return returnType_; }
  void SetNameText(const std::string& t) { name_ = t; }
  void SetChNameText(const std::string& t) { chName_ = t; }
  void SetEngineVersion(const std::string& v) { engineVer_ = v; }
  void SetUserFunctions(const std::vector<SyntaxFuncInfo>& f) { userFuncs_ = f; }
  void SetDebug(bool on) { debug_ = params_.debug = vars_.debug = on; }
  // The class reads or writes array elements: it gets kArrayCell's member.
  void UseArrayCells() { arrayCells_ = true; }
  bool Debug() const { return debug_; }
  ParamMaker& GetParamMaker() { return params_; }
  const ParamMaker& GetParamMaker() const { return params_; }
  const FunMaker& GetFunMaker() const { return funs_; }
  const VarMaker& GetVarMaker() const { return vars_; }

  std::string MakeHeader();

 private:
  void BuildParts();
  std::string MakeHead() const;
  std::string MakeUserFunctionClasses() const;
  std::string MakeOutputVar() const;
  std::string MakeArrayCell() const;
  std::string MakeClearFormulaData() const;
  std::string MakeConstructor() const;
  std::string MakeDestructor() const;
  std::string MakeSetFormulaName() const;
  std::string MakeCalculateDecl();

  std::vector<SyntaxFuncInfo> userFuncs_;
  std::vector<std::string> timeKeys_;
  std::map<std::string, std::string> indicators_;
  std::string name_, chName_, className_, engineVer_;
  FunMaker funs_;
  VarMaker vars_;
  ParamMaker params_;
  int kind_ = 0;
  int returnType_ = 4;
  bool debug_ = false;
  bool arrayCells_ = false;
};

// The member of a class through which its script reads and writes array
// elements (a name no script can declare): an index outside the array, or
// one that is no number, gives a scratch element that reads as invalid
// (InvalidNumeric, False, an empty text) and drops what is written to it, so
// a wrong index never reads or writes past the array.
inline constexpr const char* kArrayCell = "ArrayCell_syntaxtag";

// The local of Calculate that holds data source 0 (a name no script can declare).
inline constexpr const char* kFirstDataLocal = "data0_syntaxtag";

class CppMaker {
 public:
  void Reset();
  // Calculate starts by taking data source 0 into kFirstDataLocal.
  void ReadFirstDataOnce() { firstData_ = true; }
  void SetClassName(const std::string& n) { className_ = n; }
  void AppendBody(const std::string& t) { body_ += t; }
  void TakeState(const TB2CPPMaker& maker);
  void SetClassTemplate(const std::string& t) { template_ = t; }
  void SetUserFunctions(const std::vector<SyntaxFuncInfo>& f) { userFuncs_ = f; }
  std::string GetBody();
  const std::string& GetCalculateText() const { return calcText_; }

 private:
  void Build();
  std::string MakePrologue() const;
  std::string GetClassTemplate() const { return kind_ == 1 ? std::string() : template_; }
  std::string MakeUserFunctionBodies() const;
  std::string MakeReturnWord() const;
  std::string MakeCalculateHead();
  std::string MakeCalculateTail() const;

  std::string body_, wholeBody_, calcText_, className_, template_;
  TB2CPPMaker snapshot_;
  int kind_ = 0;
  int returnType_ = 4;
  bool firstData_ = false;
  std::vector<SyntaxFuncInfo> userFuncs_;
};

// The return word of a data-type code: "Bool ", "String " or "Numeric ".
std::string ReturnWordOf(int code);

}  // namespace scriptcc
