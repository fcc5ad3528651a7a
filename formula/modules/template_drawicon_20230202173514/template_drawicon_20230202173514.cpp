// Pictures: how the previous bar ended, drawn at the current close: 牛头 (rose),
// 笑脸 (closed at its high), 哭脸 (closed at its low), 熊头 (fell); the first
// test that holds picks the picture.
#include "common.h"
#include "formula/module.h"
#include "standardFun.h"
#include "template_support.h"
#include "userformula.h"

class template_drawicon_20230202173514 : public FormulaTemplate {
 public:
  void OutputVar() {}

 public:
  void IntoValueInit() {}
  void SetFormlaVarString() {}
  void SetFormlaVar(Numeric varValue) override { PUSH_VAR_VALUE(varValue); }

 public:
  void InitVar() override {}
  void FirstInitVar() {}

 public:
  std::string m_policyLogPath;
  void USE_MAP {}
  void ClearFormulaData() override {}

 public:
  template_drawicon_20230202173514() {
    m_runtimeRevision = kRevisionSecond;
    FORMULA_INIT
    m_policyLogPath = Formula_GetAppPath1() + "/system/error/FormulaLog/" + m_fomulaChName + ".txt";
    m_strCompileEngineVer = "V1.1";
  }
  void SetFormulaName() override {
    m_fomulaName = "template_drawicon_20230202173514";
    m_fomulaChName = "template_drawicon";
  }
  Numeric Calculate() override;
};

Numeric template_drawicon_20230202173514::Calculate() {
  CALCULATE_INIT
  if (DataSize() <= 0) return 0.0;
  FormulaDataFunClass& d = Data(0);
  const Numeric t = Data(0).BarTime(0);
  std::string picture;
  if (Double_Compare(d.Close(1), d.Open(1), COMPARE_GREATER)) {
    picture = "牛头";
  } else if (Double_Compare(d.Close(1), d.High(1), COMPARE_EQUAL)) {
    picture = "笑脸";
  } else if (Double_Compare(d.Close(1), d.Low(1), COMPARE_EQUAL)) {
    picture = "哭脸";
  } else if (Double_Compare(d.Close(1), d.Open(1), COMPARE_LESS)) {
    picture = "熊头";
  }
  if (!picture.empty()) DrawPicture(static_cast<int>(m_PolicyId), t, picture, d.Close(0));
  return 1.0;
}

FORMULA_MODULE_EXPORTS(template_drawicon_20230202173514)
