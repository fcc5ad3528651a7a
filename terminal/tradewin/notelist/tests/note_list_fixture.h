// The fixture of the note list's unit tests: a throw-away installation folder
// for the settings files.
#pragma once

#include <gtest/gtest.h>
#include <json/json.h>

#include <string>

#include "foundation/jsonconfig.h"
#include "notelist/note_column_settings.h"
#include "testing/suite_test.h"

class NoteList : public ::testing::Test {
 protected:
  NoteColumnSettings Settings() const { return NoteColumnSettings(install / "w.json", install / "h.json"); }
  Json::Value Read(const std::string& file) const {
    Json::Value v;
    EXPECT_TRUE(Json_ReadFile(install / file, v)) << file;
    return v;
  }
  suitetest::TempInstallDir install;
};
