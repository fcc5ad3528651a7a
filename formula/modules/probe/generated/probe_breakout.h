/*
 * Declares a formula class whose Lots parameter starts at 1 and whose working value hh is set back
 * to 0 by InitVar, so hh carries nothing past an InitVar call.
 */
#include "common.h"
#include "standardFun.h"
#include "userformula.h"

class probe_breakout:public FormulaTemplate
{
public:
	void OutputVar()
	{
		time_Value_type_map["HH"].clear();
	}
public:
	Numeric  Lots;
	void IntoValueInit()
	{
		/* SetFormlaVarString lists the same default; change both together. */
		Lots = 1;
	}
	void SetFormlaVarString()
	{
		SET_VAR_STRING("Lots",1);
	}
	void SetFormlaVar(Numeric varValue)
	{
		PUSH_VAR_VALUE(varValue);
		ADD_VAR_VALUE(Lots,0);
	}
public:
	Numeric  hh;
	void InitVar()
	{
		hh = 0;
		if(GetUpdateStatus())
		{
		}
	}
	void FirstInitVar()
	{
	}
public:
	void USE_MAP
	{
	}
void ClearFormulaData()
	{
	
FirstInitVar();}
public:
	probe_breakout()
	{
		FORMULA_INIT
		m_strCompileEngineVer="V1.1";
	}
	~probe_breakout()
	{
		ClearFormulaData();
	}
	void SetFormulaName()
	{
		m_fomulaName="probe_breakout";
		m_fomulaChName="probe_breakout";
	}
	Numeric Calculate();
};
