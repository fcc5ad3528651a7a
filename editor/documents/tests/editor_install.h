// The throw-away installation the editor's tests run in: the template user
// catalogue and a system catalogue holding the system formula "MA".
#pragma once

#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/scriptdb.h"
#include "testing/suite_test.h"

inline void MakeEditorInstallation(const suitetest::TempInstallDir& dir) {
  std::filesystem::create_directories(dir / "resource/Template");
  std::filesystem::create_directories(dir / "system/formula/lib");
  ASSERT_TRUE(ScriptDB::CreateCatalogue("resource/Template/userformula.db"));
  ASSERT_TRUE(ScriptDB::CreateCatalogue("system/formula/lib/formula.db"));
  ScriptDB system;
  ASSERT_EQ(system.Open("system/formula/lib/formula.db"), 1);
  ScriptFuncInfo ma;
  ma.funcname = ma.displayname = "MA";
  ma.type = 3;
  ma.sub_type = 1;
  ASSERT_EQ(system.InsertFuncInfo(ma), 1);
}
