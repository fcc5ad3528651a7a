// Generated text compared with the exact texts the language's translation
// rules give, and generated classes checked by g++ against the run-time headers.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "helpers.h"
#include "platform/fileio.h"
#include "platform/process.h"

namespace fs = std::filesystem;
using scripttest::Script;

namespace {

// The built catalogue with a one-line class template.
class GoldenLib {
 public:
  // Copies the two catalogue files into a temporary directory and writes a template of one line
  // beside them, so that the expected class texts stay short and do not change with the shipped
  // template.
  GoldenLib() {
    for (const char* f : {"newFun.json", "formula.db"})
      fs::copy_file(scripttest::BuiltLibDir() + "/" + f, dir_.path() + "/" + f);
    std::ofstream(dir_.path() + "/formula.qrx") << "// template of _CLASSNAME_\n";
  }
  const std::string& path() const { return dir_.path(); }

 private:
  // Holds the directory that path() names, so the path can be used only as long as this object
  // lives.
  suitetest::TempDir dir_;
};

struct Out {
  int rc;
  _QXsyntax_OutParam out;
  // Gives the first message, or an empty string when there is none, so a failed check can print it
  // without looking at the vector first.
  std::string error() const { return out.vecError.empty() ? "" : out.vecError[0].strMsg; }
};

// Compiles one script against the small library and returns the code with both texts. The defaults
// make a formula class G with a Numeric result; kind 1 makes a function class and kind 2 a
// strategy model. The result types used in these tests are 4 for Numeric, 1 for Bool and 7 for
// String.
Out Gen(const std::string& script, int kind = 0, const std::string& cls = "G", int returnType = 4,
        const std::string& chName = "金") {
  // Built at the first call and kept until the program ends, so the files are copied once and the
  // directory is still there for later calls.
  static GoldenLib lib;
  scriptcc::SetLibraryDir(lib.path());
  _QXsyntax_InParam in;
  in.strScript = script;
  // Class and formula share one name here, which is why the expected texts show cls both as the
  // class and in m_fomulaName.
  in.strClassName = in.strFormulaName = cls;
  in.strFormulaChName = chName;
  in.nKind = kind;
  in.nReturnType = returnType;
  in.strEngineVer = "V1.1";
  Out o;
  o.rc = QXSyntaxCompile(in, o.out);
  // The library directory is a setting of the whole process, so it goes back to the built one
  // before returning; otherwise other tests would compile with the one-line template.
  scriptcc::SetLibraryDir(scripttest::BuiltLibDir());
  return o;
}

// The statements of Calculate between its data test and its tail.
std::string CalculateBody(const std::string& body) {
  // Locals of Calculate and the data0_syntaxtag reference stand before this text, so they are not
  // part of what is returned. Function classes have no such data test, and for them the tests look
  // in the whole text instead.
  const std::string head = "if(DataSize()>0)\n{\n";
  const std::string tail = "\treturn 1;\n\t}\n\telse\n";
  size_t a = body.find(head), b = body.find(tail);
  // A marker is returned in place of an empty string, so that a body that was not found cannot
  // pass for a formula without statements.
  if (a == std::string::npos || b == std::string::npos) return "<no Calculate>";
  return body.substr(a + head.size(), b - a - head.size());
}

// Turns the debug mode on for as long as the object lives. The mode is global, and an ASSERT
// leaves the test function early, so the destructor is what keeps traces out of the tests that
// follow.
struct DebugMode {
  DebugMode() { Formula_setDebugMode(true); }
  ~DebugMode() { Formula_setDebugMode(false); }
};

}  // namespace

// The smallest script shows the fixed frame that every other formula text is built on. The
// comparison is exact, including doubled blanks, tabs and the order of the methods, so a change of
// layout in the generator has to be made here too.
TEST(Golden, EmptyFormulaClass) {
  auto o = Gen("Begin\nEnd\n", 0, "Empty", 4, "空");
  ASSERT_EQ(o.rc, 0) << o.error();
  EXPECT_EQ(o.out.strHeadCode,
            "#include \"common.h\"\n#include \"standardFun.h\"\n#include \"userformula.h\"\n\n"
            "class Empty final:public FormulaTemplate\n{\n"
            "public:\n\tvoid OutputVar()\n\t{\n\t}\n"
            "public:\n\tvoid IntoValueInit()\n\t{\n\t}\n\tvoid SetFormlaVarString()\n\t{\n\t}\n"
            "\tvoid SetFormlaVar(Numeric varValue)\n\t{\n\t\tPUSH_VAR_VALUE(varValue);\n\t}\n"
            "public:\n\t[[gnu::always_inline]] void InitVar()\n\t{\n\t\tif(GetUpdateStatus())\n\t\t{\n\t\t}\n\t}\n"
            "\tvoid FirstInitVar()\n\t{\n\t}\n"
            "public:\n\tvoid USE_MAP\n\t{\n\t}\n"
            "void ClearFormulaData()\n\t{\n\t\nFirstInitVar();}\n"
            "public:\n\tEmpty()\n\t{\n\t\tFORMULA_INIT\n\t\tm_strCompileEngineVer=\"V1.1\";\n\t}\n"
            "\t~Empty()\n\t{\n\t\tClearFormulaData();\n\t}\n"
            "\tvoid SetFormulaName()\n\t{\n\t\tm_fomulaName=\"Empty\";\n\t\tm_fomulaChName=\"空\";\n\t}\n"
            "\tNumeric Calculate();\n};\n");
  // The template line comes between the include and Calculate with its placeholder already
  // replaced. Some line ends are \r\n and others \n, and the comparison tells them apart.
  EXPECT_EQ(o.out.strCppCode,
            "#ifdef WIN32 \r\n#include \"stdafx.h\"\n#endif\r\n#include \"Empty.h\"\n"
            "// template of Empty\n"
            "Numeric Empty::Calculate()\n{\n\tCALCULATE_INIT\nif(DataSize()>0)\n{\n"
            "\treturn 1;\n\t}\n\telse\n\t{\n\treturn 0.0;\n\t}\n};\n");
}

// A series parameter appears twice: as the member Price, which keeps the values, and as the
// argument Price0, which brings the new one. SET_VALUE_TO_NS has to run before the first
// statement, or Price[0] would not yet be the value of this call.
TEST(Golden, UserFunctionClass) {
  auto o = Gen("Params\nNumericSeries Price;\nNumeric Length;\nBegin\nReturn Price[0] > Price[1];\nEnd\n", 1, "IsUp", 1);
  ASSERT_EQ(o.rc, 0) << o.error();
  EXPECT_EQ(o.out.strHeadCode,
            "class IsUp final:public FunTemplate\n{\n"
            "public:\n\tSeriesInput  Price;\n"
            "public:\n\t[[gnu::always_inline]] void InitVar()\n\t{\n\t\tif(GetUpdateStatus())\n\t\t{\n\t\t}\n\t}\n"
            "\tvoid FirstInitVar()\n\t{\n\t}\n"
            "public:\n\tvoid USE_MAP\n\t{\n\t}\n"
            "void ClearFormulaData()\n\t{\n\t\tPrice.clear();\n\t\nFirstInitVar();}\n"
            "public:\n\tIsUp()\n\t{\n\t\tFUN_INIT\n\t}\n"
            "\t~IsUp()\n\t{\n\t\tClearFormulaData();\n\t}\n"
            "\tvoid SetFormulaName()\n\t{\n\t\tm_fomulaName=\"IsUp\";\n\t\tm_fomulaChName=\"金\";\n\t}\n"
            "\tBool Calculate(Numeric Price0,Numeric  Length);\n};\n");
  // The default return after the last statement is written even though the script has returned
  // already. Its value follows the result type, which is false for the type 1 passed above.
  EXPECT_EQ(o.out.strCppCode,
            "Bool IsUp::Calculate(Numeric Price0,Numeric  Length)\n{\n\tCALCULATE_INIT\n"
            "SET_VALUE_TO_NS(Price0,Price);\n"
            "return Double_Compare(Ns(Price,0.0),Ns(Price,1.0),COMPARE_GREATER);\n"
            "\t\treturn false;\n};\n");
}

TEST(Golden, Statements) {
  // Each case is a pair of declarations and body with the exact statements expected for it. Spaces
  // and tabs count, so a doubled blank as in the text for A <> B is part of the expectation.
  struct Case {
    const char* what;
    // Names are matched without regard to case: n = 1 in a loop body counts as a write to N, and
    // the output uses the declared spelling. Function calls may be taken out of their statement,
    // which then stands in a block: the object is called first, its result goes into a variable
    // such as summationfc_syntaxtag1_, and the statement reads that variable.
    std::string decls, body, text;
  } cases[] = {
      {"If/Else", "Vars Numeric A; Numeric B; Numeric X;", "If (A > B) { X = 1; } Else { X = 2; }",
       "if(Double_Compare(A,B,COMPARE_GREATER))\n\t{\n\tX=1.0;\n\t}\nelse\n{\nX=2.0;\n}\n"},
      {"Else If", "Vars Numeric A; Numeric X;", "If (A > 1) X = 1; Else If (A < 0) X = 2; Else X = 3;",
       "if(Double_Compare(A,1.0,COMPARE_GREATER))\nX=1.0;\nelse if(Double_Compare(A,0.0,COMPARE_LESS))\n{\nX=2.0;\n}\n"
       "else\n{\nX=3.0;\n}\n"},
      // A body that leaves the variable alone, from a whole literal: the
      // variable is the count before every test.
      {"For To", "Vars Numeric I; Numeric S;", "For I = 1 To 10 { S = S + I; }",
       "for(int for_syntaxtag=1,for_syntaxtag_end=DoubleToInt(10.0);I=for_syntaxtag,for_syntaxtag<=for_syntaxtag_end;"
       "++for_syntaxtag)\n\t{\n\tLoopTurn();\n\tS=S + I;\n\t}\n"},
      {"For DownTo", "Vars Numeric I; Numeric S;", "For I = 10 DownTo 1 { S = S - I; }",
       "for(int for_syntaxtag=10,for_syntaxtag_end=DoubleToInt(1.0);I=for_syntaxtag,for_syntaxtag>=for_syntaxtag_end;"
       "--for_syntaxtag)\n\t{\n\tLoopTurn();\n\tS=S - I;\n\t}\n"},
      // From any other start: the variable keeps the start in the first pass.
      {"For from an expression", "Vars Numeric I; Numeric S; Numeric N;", "For I = N / 2 To 10 { S = S + I; }",
       "for(int for_syntaxtag=DoubleToInt(I=N / 2.0),for_syntaxtag_end=DoubleToInt(10.0);"
       "for_syntaxtag<=for_syntaxtag_end;I=++for_syntaxtag)\n\t{\n\tLoopTurn();\n\tS=S + I;\n\t}\n"},
      {"For from a fraction", "Vars Numeric I; Numeric S;", "For I = 0.5 DownTo -3 { S = S + I; }",
       "for(int for_syntaxtag=DoubleToInt(I=0.5),for_syntaxtag_end=DoubleToInt( - 3.0);"
       "for_syntaxtag>=for_syntaxtag_end;I=--for_syntaxtag)\n\t{\n\tLoopTurn();\n\tS=S + I;\n\t}\n"},
      // A body that writes the variable (or a reference loop variable) is
      // stepped from what the variable holds.
      {"For whose body writes the variable", "Vars Numeric I; Numeric S;", "For I = 1 To 10 { I = I + S; }",
       "for(int for_syntaxtag=DoubleToInt(I=1.0),for_syntaxtag_end=DoubleToInt(10.0);for_syntaxtag<=for_syntaxtag_end;"
       "for_syntaxtag=ForStepUp(I,for_syntaxtag))\n\t{\n\tLoopTurn();\n\tI=I + S;\n\t}\n"},
      {"For whose body passes the variable by reference", "Vars Numeric I; Numeric S;",
       "For I = 1 To 10 { S = RsiFun(14, I); }",
       "for(int for_syntaxtag=DoubleToInt(I=1.0),for_syntaxtag_end=DoubleToInt(10.0);for_syntaxtag<=for_syntaxtag_end;"
       "for_syntaxtag=ForStepUp(I,for_syntaxtag))\n\t{\n\tLoopTurn();\n\t{\nrsifun_syntaxtag1_=rsifun_syntaxtag1.Calculate(14.0,I);\n"
       ";\nS=rsifun_syntaxtag1_;\n};\n\t}\n"},
      {"For around a loop over the same variable", "Vars Numeric I;",
       "For I = 1 To 3 { For I = 1 To 2 { } }",
       "for(int for_syntaxtag=DoubleToInt(I=1.0),for_syntaxtag_end=DoubleToInt(3.0);for_syntaxtag<=for_syntaxtag_end;"
       "for_syntaxtag=ForStepUp(I,for_syntaxtag))\n\t{\n\tLoopTurn();\n"
       "\tfor(int for_syntaxtag=1,for_syntaxtag_end=DoubleToInt(2.0);I=for_syntaxtag,for_syntaxtag<=for_syntaxtag_end;"
       "++for_syntaxtag)\n\t\t{\n\t\tLoopTurn();\n\t\t}\n\t}\n"},
      // The end bound is worked out once only when it reads plain numbers
      // that the body never names and that are not the loop's own variable.
      {"For bound of plain numbers", "Vars Numeric I; Numeric S; Numeric N; int K;", "For I = 0 To N * 2 - K { S = S + I; }",
       "for(int for_syntaxtag=0,for_syntaxtag_end=DoubleToInt(N * 2.0 - K);"
       "I=for_syntaxtag,for_syntaxtag<=for_syntaxtag_end;++for_syntaxtag)\n\t{\n\tLoopTurn();\n\tS=S + I;\n\t}\n"},
      {"For bound named in the body", "Vars Numeric I; Numeric N;", "For I = 1 To N { If (I > 2) n = 1; }",
       "for(int for_syntaxtag=1;I=for_syntaxtag,for_syntaxtag<=DoubleToInt(N);++for_syntaxtag)"
       "\n\t{\n\tLoopTurn();\n\tif(Double_Compare(I,2.0,COMPARE_GREATER))\nN=1.0;\n\t}\n"},
      {"For bound of the loop's own variable", "Vars Numeric I;", "For I = 1 To I + 1 { Break; }",
       "for(int for_syntaxtag=1;I=for_syntaxtag,for_syntaxtag<=DoubleToInt(I + 1.0);"
       "++for_syntaxtag)\n\t{\n\tLoopTurn();\n\tbreak;\t}\n"},
      {"For bound of a series", "Vars Numeric I; Numeric S; NumericSeries P;", "For I = 1 To P[1] { S = S + I; }",
       "for(int for_syntaxtag=1;I=for_syntaxtag,for_syntaxtag<=DoubleToInt(NsRight(P,1.0));"
       "++for_syntaxtag)\n\t{\n\tLoopTurn();\n\tS=S + I;\n\t}\n"},
      {"While, Break, Continue", "Vars Numeric X;",
       "While (X > 0) { X = X - 1; If (X == 3) { Continue; } Break; }",
       "while(Double_Compare(X,0.0,COMPARE_GREATER))\n{\nLoopTurn();\nX=X - 1.0;\nif(Double_Compare(X,3.0,COMPARE_EQUAL))\n\t{\n"
       "\tcontinue;\t}\nbreak;}\n"},
      {"comparison words", "Vars Numeric A; Numeric B; Bool F;", "F = A <> B; F = A != B; F = A >= B And A <= B;",
       "F=A  !=  B;\nF=A != B;\n"
       "F=Double_Compare(A,B,COMPARE_GREATER_EQUAL) && Double_Compare(A,B,COMPARE_LESS_EQUAL);\n"},
      {"unary and grouping", "Vars Numeric A; Numeric B; Numeric C;", "A = -5; B = 2 * -3; C = (A + B) * C;",
       "A= - 5.0;\nB=2.0 *  - 3.0;\nC=(A + B) * C;\n"},
      {"not", "Vars Numeric A; Numeric B; Bool F;", "F = !(A > B);", "F=!(Double_Compare(A,B,COMPARE_GREATER));\n"},
      {"CrossOver", "Vars Numeric A; Numeric B; Bool F;", "F = A CrossOver B;",
       "F=crossover_syntaxtag1.Calculate(A,B);\n"},
      {"data sources", "Vars Numeric X;", "X = Data2.Close + Data.Close;",
       "X=Data(2).Close(0) + data0_syntaxtag.Close(0);\n"},
      {"series offsets", "Vars NumericSeries Ma5; Bool F;", "F = Ma5[1] > Ma5[2]; Ma5 = Ma5[1] + 1;",
       "F=Double_Compare(Ns(Ma5,1.0),Ns(Ma5,2.0),COMPARE_GREATER);\nNsLeft(Ma5,0)=NsRight(Ma5,1.0) + 1.0;\n"},
      {"SummationFC", "Vars Numeric X;", "X = SummationFC(X, 10);",
       "{\nsummationfc_syntaxtag1_=summationfc_syntaxtag1.Calculate(X,10.0);\n;\nX=summationfc_syntaxtag1_;\n};\n"},
      {"indicator reference", "Vars Indicator Ma1; Numeric X;", "X = Ma1.Ma5[2] + Ma1.Ma10;",
       "X=GetIndicatorValue(\"Ma1@Ma5\",2.0,m_PolicyId) + GetIndicatorValue(\"Ma1@Ma10\",0,m_PolicyId);\n"},
      {"built-in words", "Vars Numeric X;", "X = D + CurrentBar + InvalidNumeric;",
       "X=data0_syntaxtag.Date() + data0_syntaxtag.CurrentBar() + ERR_NUM;\n"},
      {"plot call", "Vars Numeric X;", "PlotNumeric(\"MA5\", X);",
       "PlotNumeric(data0_syntaxtag.BarTime(0),\"MA5\",X);\n"},
      {"plotted series", "Vars NumericSeries S;", "PlotNumeric(\"A\", S); PlotNumeric(\"B\", S[S[1]]);",
       "PlotNumeric(data0_syntaxtag.BarTime(0),\"A\",Ns(S,0));\n"
       "PlotNumeric(data0_syntaxtag.BarTime(0),\"B\",Ns(S,NsRight(S,1.0)));\n"},
      {"plotted sum of series", "Vars NumericSeries S;", "PlotNumeric(\"A\", S + S[1]);",
       "PlotNumeric(data0_syntaxtag.BarTime(0),\"A\",NsRight(S,0) + NsRight(S,1.0));\n"},
      {"empty statement", "Vars Numeric X;", "X = 1;;", "X=1.0;\n;\n"},
  };
  for (const auto& c : cases) {
    auto o = Gen(Script(c.decls, c.body));
    // A script that fails to compile ends the test, as its text would mean nothing, while a
    // difference in the text below lets the remaining cases run.
    ASSERT_EQ(o.rc, 0) << c.what << ": " << o.error();
    EXPECT_EQ(CalculateBody(o.out.strCppCode), c.text) << c.what;
  }
}

// The same script is compiled without and with debug mode, because the mode decides where X, F, K
// and sqrt_ are declared. A value that is moved has to go with its start value, as X does with
// 2.0.
TEST(Golden, PlainVariablesAreLocalsOfCalculate) {
  // Numbers, Bool and int values that InitVar would set afresh at every call
  // (declared ones, hoisted maths results, call results) start Calculate;
  // text, series, globals and arrays stay members. The debug trace reads
  // the declared and hoisted ones in a method of its own: they stay members.
  const std::string script =
      "Vars Numeric X(2); Bool F; int K; String T; NumericSeries S; GlobalNumeric Total; NumericArray A[3];\n"
      "Begin\nX = Sqrt(X) + SummationFC(Close, 3);\nEnd\n";
  auto o = Gen(script);
  ASSERT_EQ(o.rc, 0) << o.error();
  // InitVar goes from T straight to the loop over the three array elements. Neither S nor Total is
  // set between them, so a global is not put back to a start value there.
  EXPECT_NE(o.out.strHeadCode.find("public:\n\tString  T;\n\tNumericSeries  S;\n\tNumeric  Total;\n"
                                   "\tNumericArray  A = NumericArray(3);\n\t[[gnu::always_inline]] void InitVar()\n"
                                   "\t{\n\t\tT = \"\";\n\t\tfor(int ii = 0; ii< 3;ii++)\n"),
            std::string::npos)
      << o.out.strHeadCode;
  // The order matters: declared variables, hoisted results, call results, then the data source,
  // all before the data test. Only the result variable of SummationFC becomes a local; the call
  // itself is still made on an object of the class.
  EXPECT_NE(o.out.strCppCode.find("Numeric G::Calculate()\n{\n\tCALCULATE_INIT\n\tNumeric  X = 2.0;\n"
                                  "\tBool  F = false;\n\tint  K = 0;\n\tNumeric  sqrt_ = 0.0;\n"
                                  "\tNumeric  summationfc_syntaxtag1_ = 0;\n"
                                  "\tFormulaDataFunClass& data0_syntaxtag=Data(0);\nif(DataSize()>0)\n"),
            std::string::npos)
      << o.out.strCppCode;
  // A function's the same, before its series arguments are stored.
  auto f = Gen("Params NumericSeries P; Numeric N;\nVars Numeric I; Numeric R;\nBegin\nR = P[1];\nReturn R;\nEnd\n", 1,
               "F");
  ASSERT_EQ(f.rc, 0) << f.error();
  // Looks for the declaration in the header, since a variable left there as well would be hidden
  // by the local of the same name and the two could differ unnoticed.
  EXPECT_EQ(f.out.strHeadCode.find("Numeric  R;"), std::string::npos) << f.out.strHeadCode;
  EXPECT_NE(f.out.strCppCode.find("\tCALCULATE_INIT\n\tNumeric  I = 0.0;\n\tNumeric  R = 0.0;\n"
                                  "SET_VALUE_TO_NS(P0,P);\n"),
            std::string::npos)
      << f.out.strCppCode;
  // Declared only here, so that the two compiles above run without traces and the one below with
  // them.
  DebugMode debug;
  auto d = Gen(script);
  ASSERT_EQ(d.rc, 0) << d.error();
  EXPECT_NE(d.out.strHeadCode.find("\tNumeric  X;\n\tBool  F;\n\tint  K;\n"), std::string::npos) << d.out.strHeadCode;
  EXPECT_NE(d.out.strHeadCode.find("\tNumeric  sqrt_;\n"), std::string::npos) << d.out.strHeadCode;
  // The call result is still a local in debug mode, because the trace does not read it; X, F, K
  // and sqrt_ are gone from this place.
  EXPECT_NE(d.out.strCppCode.find("\tCALCULATE_INIT\n\tNumeric  summationfc_syntaxtag1_ = 0;\n"
                                  "\tFormulaDataFunClass& data0_syntaxtag=Data(0);\nif(DataSize()>0)\n"),
            std::string::npos)
      << d.out.strCppCode;
}

TEST(Golden, DataSourceZeroIsLookedUpOnceACall) {
  // Calculate takes data source 0 once, after its locals, when the body reads
  // it (Data(0) or Data()); other sources and text literals stay as written.
  auto o = Gen(Script("Vars Numeric X; String T;",
                      "X = Close + Data.Open + Data1.Close;\nT = \"Data(0).Close(0)\";\nPlotNumeric(\"X\", X);"));
  // The script reads source 0 in three ways, as Close, as Data.Open and through the bar time that
  // PlotNumeric is given, and one reference has to serve them all.
  ASSERT_EQ(o.rc, 0) << o.error();
  EXPECT_NE(o.out.strCppCode.find("\tNumeric  X = 0.0;\n\tFormulaDataFunClass& data0_syntaxtag=Data(0);\n"
                                  "if(DataSize()>0)\n"),
            std::string::npos)
      << o.out.strCppCode;
  // Data(0) within the quotes must come through unchanged. A plain replacement over the whole text
  // would alter what the script assigns to T.
  EXPECT_EQ(CalculateBody(o.out.strCppCode),
            "X=data0_syntaxtag.Close(0) + data0_syntaxtag.Open(0) + Data(1).Close(0);\nT=\"Data(0).Close(0)\";\n"
            "PlotNumeric(data0_syntaxtag.BarTime(0),\"X\",X);\n");
  // A formula that reads only source 1 gets no reference, so Calculate does not ask for a source
  // that it has no use for.
  auto none = Gen(Script("Vars Numeric X;", "X = Data1.Close + 1;"));
  ASSERT_EQ(none.rc, 0) << none.error();
  EXPECT_EQ(none.out.strCppCode.find("data0_syntaxtag"), std::string::npos) << none.out.strCppCode;
  // A function reads the formula's data source 0 alike.
  auto f = Gen("Params Numeric N;\nBegin\nReturn Close[N];\nEnd\n", 1, "F");
  ASSERT_EQ(f.rc, 0) << f.error();
  // A function has no data test, so the reference comes straight before its first statement.
  EXPECT_NE(f.out.strCppCode.find("\tCALCULATE_INIT\n\tFormulaDataFunClass& data0_syntaxtag=Data(0);\n"
                                  "return data0_syntaxtag.Close(N);\n"),
            std::string::npos)
      << f.out.strCppCode;
}

// A bare Return gives back the default of the result type, which the generator has to know from
// nReturnType, as the script itself does not name it.
TEST(Golden, ReturnDefaultsByResultType) {
  struct Case {
    int type;
    const char* text;
  } cases[] = {{4, "return 0.0;\n"}, {1, "return false;\n"}, {7, "return \"\";\n"}};
  for (const auto& c : cases) {
    auto o = Gen("Begin\nReturn;\nEnd\n", 1, "F", c.type);
    ASSERT_EQ(o.rc, 0) << o.error();
    // Searching together with CALCULATE_INIT ties the match to the script's own Return. The
    // default at the end of the function is indented and would not match directly after that line.
    EXPECT_NE(o.out.strCppCode.find("CALCULATE_INIT\n" + std::string(c.text)), std::string::npos) << o.out.strCppCode;
  }
}

// Calls are numbered through the whole formula and not by function: SummationFC takes 1, so MyFun
// gets 2. Member, call and result variable must carry the same number to belong together.
TEST(Golden, UserFunctionsAndPlotKeys) {
  const std::string script =
      "Function Numeric MyFun\nParams Numeric N;\nBegin\nReturn N * 2;\nEnd\nEndFunction\n"
      "Vars Numeric X;\nBegin\nX = SummationFC(X, 10) + MyFun(3);\nPlotNumeric(\"MA5\", X);\nEnd\n";
  auto o = Gen(script);
  ASSERT_EQ(o.rc, 0) << o.error();
  EXPECT_NE(o.out.strCppCode.find("myfun_syntaxtag2_=myfun_syntaxtag2.Calculate(3.0);\n"), std::string::npos);
  EXPECT_NE(o.out.strHeadCode.find("public:\nclass MyFun final:public FunTemplate\n"), std::string::npos);
  EXPECT_NE(o.out.strHeadCode.find("\tMyFun  myfun_syntaxtag2;\n"), std::string::npos);
  // A plot key has its stored values cleared by name, so the key found in the call has to reach
  // the header text too.
  EXPECT_NE(o.out.strHeadCode.find("\t\ttime_Value_type_map[\"MA5\"].clear();\n"), std::string::npos);
  // The function's class is nested in that of the formula, and its Calculate, defined outside,
  // needs both names in front.
  EXPECT_NE(o.out.strCppCode.find("Numeric  G::MyFun::Calculate(Numeric  N)\n"), std::string::npos);
  // The first list holds the called functions in the order of their calls, catalogue and script
  // functions alike. The second holds plot keys with their quotes, just as they are written in the
  // call.
  EXPECT_EQ(o.out.vecNames1, (std::vector<std::string>{"SummationFC", "MyFun"}));
  EXPECT_EQ(o.out.vecNames2, std::vector<std::string>{"\"MA5\""});
}

// The numbers follow the calls: 1 and 2 are the two calls of Back, 3 is CrossOver and 4 the
// operator CrossUnder. Back's first call can have both inputs bound; in the second, Close + 1 is a
// computed value and X a plain number, so both have to be passed at each call.
TEST(Golden, SeriesArgumentsAreReadWhereTheCallerKeepsThem) {
  // A series variable of the caller and a price of the bars are handed to the
  // function object's inputs once, in the constructor; other arguments are not.
  const std::string script =
      "Function Numeric Back\nParams NumericSeries P(0);\nNumericSeries Q(0);\nBegin\nReturn P[1] + Q[1];\nEnd\n"
      "EndFunction\n"
      "Vars NumericSeries A(0); NumericSeries B(0); Numeric X(0); Bool F(False);\nBegin\n"
      "A = Close;\nX = Back(High, A);\nX = Back(Close + 1, X);\nF = CrossOver(A, B);\nF = A CrossUnder Low;\n"
      "X = Average(Close, 5);\nX = Summation(Close, 5);\nEnd\n";
  auto o = Gen(script);
  ASSERT_EQ(o.rc, 0) << o.error();
  const std::string head = o.out.strHeadCode;
  EXPECT_NE(head.find("\tSeriesInput  P;\n\tSeriesInput  Q;\n"), std::string::npos) << head;
  // The text runs up to the closing brace of the constructor, so it also shows that nothing else
  // is bound there, such as inputs for CrossOver, Average or Summation.
  const std::string ctor = "\t\tFORMULA_INIT\n\t\tm_strCompileEngineVer=\"V1.1\";\n"
                           "\t\tback_syntaxtag1.P.FollowBars(SeriesInput::kHigh);\n"
                           "\t\tback_syntaxtag1.Q.Follow(A);\n"
                           "\t\tcrossunder_syntaxtag4.Price1.Follow(A);\n"
                           "\t\tcrossunder_syntaxtag4.Price2.FollowBars(SeriesInput::kLow);\n\t}\n";
  EXPECT_NE(head.find(ctor), std::string::npos) << head;
  EXPECT_EQ(head.find("back_syntaxtag2.P."), std::string::npos) << head;
  EXPECT_EQ(head.find("back_syntaxtag2.Q."), std::string::npos) << head;
  // The crossing of two series called on every pass reads them in place.
  EXPECT_NE(o.out.strCppCode.find("crossover_syntaxtag3_=crossover_syntaxtag3.CalculateOn(A,B);\n"),
            std::string::npos);
}

// Whether the source is read in place depends on the function and the argument together.
// Average(A, 5) becomes CalculateOn(A,5.0), but Highest(A, 5) passes NsRight(A,0), since Highest
// takes only prices of the bars that way. Close[1] and A[1] are older values and are passed as
// values even to Average.
TEST(Golden, RunningFunctionsHandedASeriesReadItInPlace) {
  // A price of the bars or the newest value of a series variable of the class
  // is read where it is kept by Summation, Average and XAverage, a price of
  // the bars by Highest and Lowest; any other argument, and any other class,
  // keeps the call with the value.
  struct Case {
    const char* call;
    // Closing bracket and length belong to the text, so the second argument is checked too: 5
    // becomes 5.0 and Fast + 1 becomes Fast + 1.0 in either form of the call.
    const char* code;  // the member's call as generated
  } cases[] = {
      {"Summation(Close, 5)", "summation_syntaxtag1.CalculateOn(SeriesInput::kClose,5.0)"},
      {"Average(High, Fast)", "average_syntaxtag1.CalculateOn(SeriesInput::kHigh,Fast)"},
      {"Summation(Low, 5)", "summation_syntaxtag1.CalculateOn(SeriesInput::kLow,5.0)"},
      {"XAverage(Open, 5)", "xaverage_syntaxtag1.CalculateOn(SeriesInput::kOpen,5.0)"},
      {"Average(A, 5)", "average_syntaxtag1.CalculateOn(A,5.0)"},
      {"XAverage(A, 5)", "xaverage_syntaxtag1.CalculateOn(A,5.0)"},
      {"Summation(Close, Fast + 1)", "summation_syntaxtag1.CalculateOn(SeriesInput::kClose,Fast + 1.0)"},
      {"Summation(Close + 1, 5)", "summation_syntaxtag1.Calculate(data0_syntaxtag.Close(0) + 1.0,5.0)"},
      {"Average(Close[1], 5)", "average_syntaxtag1.Calculate(data0_syntaxtag.Close(1.0),5.0)"},
      {"Average(A[1], 5)", "average_syntaxtag1.Calculate(NsRight(A,1.0),5.0)"},
      {"XAverage(X, 5)", "xaverage_syntaxtag1.Calculate(X,5.0)"},
      {"MA(Close, 5)", "ma_syntaxtag1.Calculate(data0_syntaxtag.Close(0),5.0)"},
      {"Highest(High, 5)", "highest_syntaxtag1.CalculateOn(SeriesInput::kHigh,5.0)"},
      {"Lowest(Low, Fast)", "lowest_syntaxtag1.CalculateOn(SeriesInput::kLow,Fast)"},
      {"Highest(A, 5)", "highest_syntaxtag1.Calculate(NsRight(A,0),5.0)"},
      {"Lowest(Close - 1, 5)", "lowest_syntaxtag1.Calculate(data0_syntaxtag.Close(0) - 1.0,5.0)"},
      {"HighestFC(High, 5)", "highestfc_syntaxtag1.Calculate(data0_syntaxtag.High(0),5.0)"},
      {"SummationFC(Close, 5)", "summationfc_syntaxtag1.Calculate(data0_syntaxtag.Close(0),5.0)"},
  };
  // Each script holds a single call, so the number in every expected text is 1.
  for (const auto& c : cases) {
    auto o = Gen("Params Numeric Fast(5);\nVars NumericSeries A(0); Numeric X(0); Numeric Y(0);\nBegin\n"
                 "A = Close;\nY = " + std::string(c.call) + ";\nEnd\n");
    ASSERT_EQ(o.rc, 0) << c.call << ": " << o.error();
    EXPECT_NE(o.out.strCppCode.find(c.code), std::string::npos) << c.call << "\n" << o.out.strCppCode;
    // No input of the member is pointed anywhere by the constructor.
    EXPECT_EQ(o.out.strHeadCode.find("_syntaxtag1.Price.Follow"), std::string::npos) << c.call;
  }
}

TEST(Golden, CrossingsCalledOnEveryPassReadTheCallersSeriesInPlace) {
  // Only a call that runs on every pass (outside any If, Else, For or While
  // part, no Return before it), with the newest values of two series of the
  // class that nothing writes after the call, reads them in place; any
  // other keeps its inputs.
  struct Case {
    // Names the one condition that the case meets or breaks. The other conditions hold as far as
    // possible, so a failure points at the rule concerned.
    const char* what;
    const char* body;
    // True when the call has to be CalculateOn(A,B). A write before the call does no harm, even in
    // a branch; a write after it does, also when it is made through a reference argument as in
    // RsiFun(14, A).
    bool inPlace;
  } cases[] = {
      {"top level, read after", "A = Close; F = CrossOver(A, B); X = A + B[1];", true},
      {"in an If condition", "If (CrossUnder(A, B)) X = 1;", true},
      {"written before in a branch", "If (X > 0) A = 1; F = CrossOver(A, B);", true},
      {"written after", "F = CrossOver(A, B); A = 0;", false},
      {"the second written after", "F = CrossUnder(A, B); If (X > 0) { B = 1; }", false},
      {"written after through a reference", "F = CrossOver(A, B); X = RsiFun(14, A);", false},
      {"inside an If part", "If (X > 0) { F = CrossOver(A, B); }", false},
      {"inside an Else part", "If (X > 0) X = 1; Else F = CrossUnder(A, B);", false},
      {"inside a For loop", "For I = 1 To 2 { F = CrossOver(A, B); }", false},
      {"inside a While loop", "While (X > 0) { F = CrossOver(A, B); X = X - 1; }", false},
      {"after a Return", "If (X > 0) Return; F = CrossOver(A, B);", false},
      {"an older value", "F = CrossOver(A[1], B);", false},
      {"a plain number", "F = CrossOver(X, B);", false},
      {"a price", "F = CrossOver(Close, B);", false},
      {"operator form", "F = A CrossOver B;", false},
  };
  for (const auto& c : cases) {
    auto o = Gen(Script("Vars NumericSeries A(0); NumericSeries B(0); Numeric X(0); Numeric I(0); Bool F(False);",
                        c.body));
    ASSERT_EQ(o.rc, 0) << c.what << ": " << o.error();
    const std::string body = CalculateBody(o.out.strCppCode);
    // Covers calls in an assignment and in an If condition alike, because it looks only for the
    // method and its two arguments.
    const bool inPlace = body.find(".CalculateOn(A,B)") != std::string::npos;
    EXPECT_EQ(inPlace, c.inPlace) << c.what << "\n" << body;
    // A crossing read in place keeps no inputs bound to the series.
    EXPECT_EQ(o.out.strHeadCode.find(".Price2.Follow(B)") == std::string::npos, c.inPlace) << c.what;
  }
}

// Kind 2 has to nest its functions as a formula of kind 0 does. The qualified name G::Up in the
// body text shows the nesting, as the class line alone would look the same outside G.
TEST(Golden, StrategyModelWithFunctionBlocksNestsTheClasses) {
  auto o = Gen("Function Bool Up\nBegin\nReturn Close > Open;\nEnd\nEndFunction\nVars Bool F;\nBegin\nF = Up();\nEnd\n",
               2);
  ASSERT_EQ(o.rc, 0) << o.error();
  EXPECT_NE(o.out.strHeadCode.find("class Up final:public FunTemplate"), std::string::npos);
  EXPECT_NE(o.out.strCppCode.find("Bool  G::Up::Calculate()"), std::string::npos);
}

// The positions count only parameters that take a value from the host. Price is a series and is
// left out, so Length gets 0 and N gets 1 although they are declared second and third.
TEST(Golden, ParametersTakeTheHostsValuesByTheirOwnPosition) {
  auto o = Gen("Params\nNumericSeries Price(1);\nNumeric Length(5);\nint N(2);\nBegin\nEnd\n");
  ASSERT_EQ(o.rc, 0) << o.error();
  EXPECT_NE(o.out.strHeadCode.find("\t\tSET_VAR_STRING(\"Length\",5.0);\n\t\tSET_VAR_STRING(\"N\",2.0);\n"),
            std::string::npos);
  EXPECT_NE(o.out.strHeadCode.find("\t\tADD_VAR_VALUE(Length,0);\n\t\tADD_VAR_VALUE(N,1);\n"), std::string::npos);
  // A series parameter is cleared before its default is added, so that it starts with the one
  // value 1.0 instead of growing at each start.
  EXPECT_NE(o.out.strHeadCode.find("\t\tPrice.clear();\n\t\tPrice.push_back(1.0);\n"), std::string::npos);
}

// The Chinese name goes into a C++ literal, where a quote would end the text and a backslash would
// change the next character. For a\"b\\c as written in this call, the header must show both
// escaped.
TEST(Golden, NamesAreEscapedInStringLiterals) {
  auto o = Gen("Begin\nEnd\n", 0, "G", 4, "a\"b\\c");
  ASSERT_EQ(o.rc, 0);
  EXPECT_NE(o.out.strHeadCode.find("m_fomulaChName=\"a\\\"b\\\\c\";"), std::string::npos);
  // Script literals have no escapes: their backslashes reach C++ escaped.
  auto slash = Gen(Script("Vars String S;", "S = \"abc\\\";"));
  ASSERT_EQ(slash.rc, 0) << slash.error();
  EXPECT_EQ(CalculateBody(slash.out.strCppCode), "S=\"abc\\\\\";\n");
}

// A call in a loop condition has to run again before each test. It cannot stay in front of the
// loop, so the test moves into the body, after the call, and leaves with break when it fails.
TEST(Golden, LoopBoundsWithHoistedCalls) {
  auto w = Gen(Script("Vars Numeric X;", "While (SummationFC(X, 2) > 1) { X = X - 1; }"));
  ASSERT_EQ(w.rc, 0) << w.error();
  EXPECT_EQ(CalculateBody(w.out.strCppCode),
            "while(true)\n{\nLoopTurn();\nsummationfc_syntaxtag1_=summationfc_syntaxtag1.Calculate(X,2.0);\n"
            "if(!(Double_Compare(summationfc_syntaxtag1_,1.0,COMPARE_GREATER)))break;\nX=X - 1.0;\n}\n");
  auto f = Gen(Script("Vars Numeric I; Numeric S;", "For I = 1 To Sqrt(S) { S = S + I; }"));
  ASSERT_EQ(f.rc, 0) << f.error();
  EXPECT_EQ(CalculateBody(f.out.strCppCode),
            "for(I=1.0;;I=DoubleToInt(I)+1)\n\t{\n\tLoopTurn();\n\tsqrt_=sqrt(S);\n\tif(!(DoubleToInt(I)<=DoubleToInt(sqrt_)))break;\n"
            "\tS=S + I;\n\t}\n");
}

TEST(Golden, DebugTraces) {
  {
    // The enclosing block ends the debug mode before the plain script below is compiled, which has
    // to come out without any trace.
    DebugMode debug;
    auto o = Gen("Params Numeric N(3);\nVars Numeric X; String T; NumericSeries S;\nBegin\n\nX = 1;\nS = X;\nT = \"a\";\nEnd\n");
    ASSERT_EQ(o.rc, 0) << o.error();
    const std::string body = o.out.strCppCode;
    EXPECT_NE(body.find("g_callBackInfo.m_lineNo=5;printfInlineVar();if(m_DebugFunPtr!=NULL){m_DebugFunPtr(&g_"
                        "callBackInfo);}clearCallBackInfo(g_callBackInfo);\nX=1.0;\n"
                        "snprintf(g_callBackInfo.m_strVarArray,sizeof(g_callBackInfo.m_strVarArray),\"X=%.2f\","
                        "(double)(X));\n"),
              std::string::npos)
        << body;
    // A series is shown by its size and its last value, after S[1] = ... has been written, and not
    // in full.
    EXPECT_NE(body.find("\"S[%d]=%.2f\",(int)S.size(),(double)S.back());\n"), std::string::npos);
    EXPECT_NE(body.find("\"T=%s\",(T).c_str());\n"), std::string::npos);
    // Parameters are written in a text of their own, apart from the variables, and before the
    // variables are filled in.
    EXPECT_NE(body.find("snprintf(g_callBackInfo.m_strExternVar,sizeof(g_callBackInfo.m_strExternVar),\"N =%.2f;\","
                        "(double)(N));printfInlineVar();\n"),
              std::string::npos);
    EXPECT_NE(body.find("g_callBackInfo.m_lineNo=999999;"), std::string::npos);
    EXPECT_NE(o.out.strHeadCode.find("\n debugCallBackInfo g_callBackInfo;\n"), std::string::npos);
    // X and T are listed next to each other although S is declared after them, and the text ends
    // there: the list of plain values leaves the series out.
    EXPECT_NE(o.out.strHeadCode.find("\"X =%.2f;T =%s;\",(double)(X),(T).c_str());}"), std::string::npos);
  }
  auto plain = Gen("Vars Numeric X;\nBegin\nX = 1;\nEnd\n");
  EXPECT_EQ(plain.out.strCppCode.find("g_callBackInfo"), std::string::npos);
  EXPECT_EQ(plain.out.strHeadCode.find("g_callBackInfo"), std::string::npos);
}

// g++ reads every generated class against the run-time's headers.
TEST(Golden, GeneratedClassesBuildAgainstTheRuntimeHeaders) {
  // The setting names a directory within the run-time, and its parent is the root from which
  // compat and include are reached. Without the headers the test is skipped and does not fail.
  const std::string runtime = fs::path(SCRIPTCC_RUNTIME_INCLUDE).parent_path().string();
  if (!fs::exists(runtime + "/compat/common.h")) GTEST_SKIP() << "no run-time headers at " << runtime;
  // The module interface (the class template's export macro) sits with the modules.
  const std::string modules = fs::path(runtime).parent_path().string() + "/modules";
  // Run-time classes a case needs; a case is left out while the run-time lacks them.
  auto declared = [&](const std::string& cls) {
    // Searches the headers for the class name followed by a blank or a colon, so that a longer
    // name with the same beginning is not taken for it.
    for (const auto& e : fs::recursive_directory_iterator(runtime + "/include")) {
      // A file that cannot be read gives no text and is passed over, and the search goes on with
      // the next one.
      auto text = plat::ReadWholeFile(e.path().string());
      if (text && (text->find("class " + cls + " ") != std::string::npos ||
                   text->find("class " + cls + ":") != std::string::npos))
        return true;
    }
    return false;
  };
  struct Case {
    // Also becomes the class name and the file name, so the names have to be valid in C++ and
    // differ from each other.
    const char* name;
    std::string script;
    int kind;
    // An empty list means that the case is built whenever the headers are there.
    std::vector<std::string> needs;
  } cases[] = {
      {"Empty", "Begin\nEnd\n", 0, {}},
      {"Statements",
       Script("Params Numeric N(10); int K(2);\nVars Numeric A; Numeric B; Numeric X; Numeric I; NumericSeries S; "
              "Bool F; String T; NumericArray Arr[5]; GlobalNumeric G;",
              "If (A > B) { X = 1; } Else If (A < B) X = 2; Else { X = 3; }\n"
              "For I = 1 To N { S = S[1] + I; If (I == 5) Break; }\n"
              "For I = 10 DownTo 1 { Continue; }\n"
              "While (X > 0) { X = X - 1; }\n"
              "F = A <> B; F = !(A >= B) && True;\n"
              "X = Sqr(A) + Sqrt(B) + Abs(-1) + Power(2, 3);\n"
              "X = Close[1] + Data1.Close + Open + High + Low + Vol;\n"
              "T = \"abc\"; Arr[1] = 2; G = G + 1;\n"
              "PlotNumeric(\"X\", X);\n"),
       0,
       {}},
      {"Model", "Function Bool Up\nParams NumericSeries P;\nBegin\nReturn P[0] > P[1];\nEnd\nEndFunction\n"
                "Vars Bool F;\nBegin\nF = Up(Close);\nEnd\n",
       2, {}},
      {"Functions",
       "Function Numeric Twice\nParams Numeric V;\nBegin\nReturn V * 2;\nEnd\nEndFunction\n"
       "Function Bool Rising\nParams NumericSeries P; Numeric N;\nBegin\nReturn P[0] > Twice(P[N]);\nEnd\nEndFunction\n"
       "Params Numeric Lots(1);\nVars Numeric X;\nBegin\n"
       "If (Rising(Close, 1) And MarketPosition == 0) Buy(Lots, Close);\nX = Twice(Close);\nEnd\n",
       0,
       {}},
      {"Objects", Script("Vars Numeric X; Bool F;", "X = SummationFC(Close, 5); F = Close CrossOver X;"), 0,
       {"SummationFC", "CrossOver"}},
  };
  // One call of every function of the shipped catalogue.
  std::string catalogueCalls;
  {
    // The script is made from the table itself, so a function added there is tried here without a
    // new case.
    std::ifstream table(SCRIPTCC_CATALOGUE_TABLE);
    std::string line;
    while (std::getline(table, line)) {
      std::vector<std::string> f;
      std::stringstream ss(line);
      // Fields are separated by tabs, and a single minus sign stands for an empty one. It is
      // replaced here so that the tests for empty fields below work.
      for (std::string piece; std::getline(ss, piece, '\t');) f.push_back(piece == "-" ? "" : piece);
      // Lines with fewer than seven fields, or with a first field other than F or C, are not
      // functions to be called.
      if (f.size() < 7 || (f[0] != "F" && f[0] != "C")) continue;
      std::string args;
      std::stringstream types(f[2]);
      // Each parameter type gets an argument that fits it. Numeric,NumericSeries becomes 1, Close.
      // Series is tested before Ref, so a type with both words gets Close, and a plain reference
      // gets X because it needs a variable and not a number.
      for (std::string t; std::getline(types, t, ',');)
        args += (args.empty() ? "" : ", ") + std::string(t == "String"                          ? "\"a\""
                                               : t.find("Series") != std::string::npos ? "Close"
                                               : t.find("Ref") != std::string::npos    ? "X"
                                                                                       : "1");
      // Names marked FUN_ADDBRA that take no parameters are written without brackets, as a script
      // would use them; others keep the brackets even when empty.
      const std::string call = f[5] == "FUN_ADDBRA" && f[2].empty() ? f[1] : f[1] + "(" + args + ")";
      // A call without a result has to stand alone, String results go to T, and the rest go to X.
      if (f[4] == "void")
        catalogueCalls += call + ";\n";
      else if (f[4] == "String")
        catalogueCalls += "T = " + call + ";\n";
      else
        catalogueCalls += "X = " + call + ";\n";
    }
  }
  // A table that is missing or has changed its form would leave the script empty, and the case
  // would then pass without having tried a function.
  ASSERT_FALSE(catalogueCalls.empty());
  const Case everyFunction{"Catalogue", Script("Vars Numeric X; String T;", catalogueCalls), 0, {}};
  suitetest::TempDir dir;
  int built = 0;
  // Both modes are built, as the traces add members, methods and format strings that the plain
  // classes do not have.
  for (bool debug : {false, true}) {
    // Holds pointers to the cases above, which outlive the loop, so the scripts are not copied for
    // each mode.
    std::vector<const Case*> all;
    for (const auto& c : cases) all.push_back(&c);
    all.push_back(&everyFunction);
    for (const Case* pc : all) {
      const Case& c = *pc;
      bool ready = true;
      for (const auto& cls : c.needs) ready = ready && declared(cls);
      if (!ready) continue;
      // The mode is switched off again before the first ASSERT, which could leave the test while
      // it was still on.
      Formula_setDebugMode(debug);
      // The suffix gives the debug class files of its own, so EmptyDebug does not overwrite Empty
      // in the shared directory.
      const std::string cls = std::string(c.name) + (debug ? "Debug" : "");
      auto o = Gen(c.script, c.kind, cls);
      Formula_setDebugMode(false);
      ASSERT_EQ(o.rc, 0) << c.name << ": " << o.error();
      // The body text includes the header by the class name, so both must be written to the same
      // directory before the compiler starts.
      ASSERT_TRUE(plat::WriteFileAtomic(dir.path() + "/" + cls + ".h", o.out.strHeadCode));
      ASSERT_TRUE(plat::WriteFileAtomic(dir.path() + "/" + cls + ".cpp", o.out.strCppCode));
      const std::string log = dir.path() + "/" + cls + ".log";
      // The compiler's messages go to a file, which is read only if the check below fails. The
      // descriptor is needed here just until the process has been started with it.
      const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      plat::ProcessOptions options;
      options.stderrFd = fd;
      // Only syntax and types are checked, so nothing is linked or run. A format that does not
      // match its argument counts as an error, which is what tests the snprintf calls of the debug
      // traces.
      auto p = plat::StartProcess("/usr/bin/g++", {"-std=c++20", "-fsyntax-only", "-Werror=format", "-I" + runtime + "/compat",
                                                  "-I" + runtime + "/include", "-I" + modules + "/include", dir.path() + "/" + cls + ".cpp"},
                                  options);
      ::close(fd);
      ASSERT_TRUE(p.ok());
      // A wait that brings no exit code within 120 seconds counts as -1 and fails like a compiler
      // error. The message then shows the log and both generated texts.
      EXPECT_EQ(plat::WaitProcess(p.pid, std::chrono::seconds(120)).value_or(-1), 0)
          << cls << ":\n" << plat::ReadWholeFile(log).value_or("") << "\n" << o.out.strHeadCode << o.out.strCppCode;
      ++built;
    }
  }
  // Cases left out for lack of a class are not counted, so this keeps the test from passing with
  // nothing built.
  EXPECT_GT(built, 0);
}

TEST(Golden, ClassTemplatePlaceholder) {
  suitetest::TempDir lib;
  for (const char* f : {"newFun.json", "formula.db"})
    fs::copy_file(scripttest::BuiltLibDir() + "/" + f, lib.path() + "/" + f);
  scriptcc::SetLibraryDir(lib.path());
  _QXsyntax_InParam in;
  in.strScript = "Begin\nEnd\n";
  in.strClassName = in.strFormulaName = in.strFormulaChName = "Cls";
  in.strEngineVer = "V1.1";
  _QXsyntax_OutParam out;
  // Without a template the body goes on without it.
  ASSERT_EQ(QXSyntaxCompile(in, out), 0);
  // The include must start at 43, right after the WIN32 part: 15 characters for its first line, 20
  // for the stdafx.h line and 8 for #endif, line ends included. Calculate then follows at once,
  // with nothing where the template would be.
  EXPECT_EQ(out.strCppCode.find("#include \"Cls.h\"\nNumeric Cls::Calculate()"), 43u) << out.strCppCode;
  // The stream is a temporary and closes at the end of this statement, so the file is complete
  // before the next compile reads it.
  std::ofstream(lib.path() + "/formula.qrx") << "x _classname_ _CLASSNAME_1 (_CLASSNAME_)\n";
  ASSERT_EQ(QXSyntaxCompile(in, out), 0);
  // The placeholder is replaced as a whole word and in any case: _classname_ and the one in
  // brackets become Cls, while _CLASSNAME_1 goes on with a digit and stays. The template shows up
  // without setting the directory again, so the earlier lack of one is not remembered.
  EXPECT_NE(out.strCppCode.find("x Cls _CLASSNAME_1 (Cls)\nNumeric Cls::Calculate()"), std::string::npos);
  // Later tests expect the built library, and the temporary directory goes away with this test.
  scriptcc::SetLibraryDir(scripttest::BuiltLibDir());
}
