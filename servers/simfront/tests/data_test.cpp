// simfront's data folder and scenarios: what it accepts and how it refuses.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "data.h"
#include "testing/suite_test.h"

namespace {

using simfront::ApplyScenarioSpec;
using simfront::Data;
using simfront::LoadDataFolder;
using simfront::Scenario;
using simfront::TradingDayOn;

// Seconds since 1970 of a day's local midnight, as the holiday file keeps them.
long long Midnight(int y, int m, int d) {
  // mktime reads these fields as local time, so the result depends on the zone of the process. The
  // zeroed tm leaves hour, minute and second at 0.
  std::tm tm{};
  // tm counts years from 1900 and months from 0: Midnight(2025, 4, 4) stores 125, 3 and 4.
  tm.tm_year = y - 1900;
  tm.tm_mon = m - 1;
  tm.tm_mday = d;
  // With -1 mktime works out itself whether summer time holds on that day. The 0 left by the
  // initializer would claim standard time and put the result an hour off in summer.
  tm.tm_isdst = -1;
  return static_cast<long long>(std::mktime(&tm));
}

// Scenario names and key=value settings go through the same call. The rows sit on the edges of
// what is accepted: 9223372036854775807 is the largest signed 64-bit number and one more is
// refused, and 20250230 has eight digits but is refused because February has no 30th.
TEST(SimFrontScenario, NamesAndKeyValues) {
  struct Case {
    std::string spec;
    bool ok;
    // Left empty in the rows that must be refused. Calling an empty std::function throws, so a new
    // row with ok set to true needs a check here.
    std::function<bool(const Scenario&)> holds;
  } cases[] = {
      {"login-ok", true, [](const Scenario& s) { return s.loginError == 0; }},
      {"login-error", true, [](const Scenario& s) { return s.loginError == 3; }},
      {"settlement-refused", true, [](const Scenario& s) { return s.settlementError != 0; }},
      {"disconnect", true,
       [](const Scenario& s) { return s.disconnectAfter == "settlement" && s.disconnectReason == 4097; }},
      {"trade-before-order", true, [](const Scenario& s) { return s.tradeBeforeOrder; }},
      {"two-trades", true, [](const Scenario& s) { return s.tradesPerState == 2; }},
      {"reject-insert", true, [](const Scenario& s) { return s.rejectInsert != 0; }},
      {"reject-status", true, [](const Scenario& s) { return !s.rejectStatus.empty(); }},
      {"sessionId=-2000000000", true, [](const Scenario& s) { return s.sessionId == -2000000000; }},
      {"loginNotice=请修改密码", true, [](const Scenario& s) { return s.loginNotice == "请修改密码"; }},
      {"autoMatch=false", true, [](const Scenario& s) { return !s.autoMatch; }},
      {"tradingDay=\"20250516\"", true, [](const Scenario& s) { return s.tradingDay == "20250516"; }},
      {"maxOrderRef=9223372036854775807", true,
       [](const Scenario& s) { return s.maxOrderRef == 9223372036854775807LL; }},
      {"repeatTrades=renumbered", true, [](const Scenario& s) { return s.repeatTrades == "renumbered"; }},
      {"replayOnLogin=true", true, [](const Scenario& s) { return s.replayOnLogin; }},
      {"republishOnLogin=true", true, [](const Scenario& s) { return s.republishOnLogin && !s.replayOnLogin; }},
      {"repeatTrades=twice", false, {}},
      {"maxOrderRef=9223372036854775808", false, {}},
      {"no-such-scenario", false, {}},
      {"noSuchKey=1", false, {}},
      {"frontId=one", false, {}},
      {"tradesPerState=0", false, {}},
      {"disconnectAfter=lunch", false, {}},
      {"tradingDay=abc", false, {}},
      {"tradingDay=20251350", false, {}},
      {"tradingDay=20250230", false, {}},
      {"tradingDay=2025051", false, {}},
  };
  for (const auto& c : cases) {
    // A new Scenario for each row, so no row passes on a value set by an earlier one. The
    // republishOnLogin row, which wants replayOnLogin off, would fail after the row before it if
    // they shared one.
    Scenario s;
    std::string error;
    EXPECT_EQ(ApplyScenarioSpec(s, c.spec, error), c.ok) << c.spec << ": " << error;
    if (c.ok) EXPECT_TRUE(c.holds(s)) << c.spec;
    else EXPECT_FALSE(error.empty()) << c.spec;
  }
}

// Each row puts one file into an otherwise empty folder, so the refusal can only come from that
// file. The first row is broken JSON, its last brace left out; the others parse but hold a wrong
// or missing value. Days are counted from 1: where the second entry lacks its time, the message
// says day 2.
TEST(SimFrontData, BrokenFilesAreNamedWithTheirProblem) {
  struct Case {
    // mentions is a fragment the message must contain, not the whole message, so the wording
    // around it may change.
    std::string file, content, mentions;
  } cases[] = {
      {"accounts.json", "{\"accounts\":[{\"broker\":\"9999\"}]", "accounts.json"},
      {"accounts.json", R"({"accounts":[{"broker":"9999","user":"u1"}]})", "\"password\" is missing"},
      {"accounts.json",
       R"({"accounts":[{"broker":"9999","user":"u1","password":"x","positions":[{"code":"zz1","volume":1}]}]})",
       "zz1"},
      {"instruments.json", R"({"instruments":[{"code":"rb2505","exchange":"SHFE","multiple":0}]})",
       "\"multiple\" must be above 0"},
      {"quotes.json", R"({"quotes":[{"code":"rb2505","last":"high"}]})", "\"last\" is not a number"},
      {"scenario.json", R"({"loginErorr":3})", "loginErorr"},
      {"holiday.json", R"({"data":{"utime":1}})", "\"data\" is not a list"},
      {"holiday.json", R"({"data":[{"wday":"星期五","utime":"1743696000"}]})", "day 1: \"utime\" is not a whole number"},
      {"holiday.json", R"({"data":[{"utime":1743696000},{"wday":"星期六"}]})", "day 2: \"utime\" is missing"},
      {"holiday.json", R"({"data":[7]})", "day 1: not an object"},
  };
  for (const auto& c : cases) {
    suitetest::TempDir dir;
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before LoadDataFolder opens it.
    std::ofstream(dir.path() + "/" + c.file) << c.content;
    Data data;
    std::string error;
    EXPECT_FALSE(LoadDataFolder(dir.path(), data, error)) << c.file << ": " << c.content;
    EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
  }
  // The counterpart to the rows above: a folder with no files loads, so those refusals are about
  // content and not about the files that were left out.
  suitetest::TempDir empty;
  Data data;
  std::string error;
  EXPECT_TRUE(LoadDataFolder(empty.path(), data, error)) << "every file may be missing";
}

TEST(SimFrontData, AFolderThatIsMissingOrCannotBeReadIsNamed) {
  suitetest::TempDir dir;
  const std::string file = dir.path() + "/accounts.json";
  std::ofstream(file) << R"({"accounts":[{"broker":"9999","user":"u1","password":"x"}]})";
  struct Case {
    std::string folder, problem;
  };
  // A vector and not an array, because the row for the locked folder is added only at run time.
  std::vector<Case> cases = {
      {dir.path() + "/nonexistent", "no such folder"},
      {file, "not a folder"},
      {file + "/below", "no such folder"},  // a path through a file
  };
  // A folder without the right to read it (the superuser reads anything).
  const std::string locked = dir.path() + "/locked";
  std::filesystem::create_directory(locked);
  ::chmod(locked.c_str(), 0);
  if (::geteuid() != 0) cases.push_back({locked, "cannot be read"});
  // The checks in this loop are EXPECT, not ASSERT, so a failing row does not leave the test
  // before the chmod below gives the folder its rights back.
  for (const auto& c : cases) {
    Data data;
    std::string error;
    EXPECT_FALSE(LoadDataFolder(c.folder, data, error)) << c.folder;
    // rfind with position 0 tries only the start of the text, so 0 means the message begins with
    // the folder and the problem; more may follow.
    EXPECT_EQ(error.rfind(c.folder + ": " + c.problem, 0), 0u) << error;
    EXPECT_TRUE(data.accounts.empty());
  }
  ::chmod(locked.c_str(), 0700);
}

// The times are made by Midnight in the zone of the process and must come back as dates of that
// same zone, so the test does not depend on where it runs.
TEST(SimFrontData, TheHolidayFileGivesItsLocalDates) {
  suitetest::TempDir dir;
  // As servers/mdgen writes it: weekend days too, each at its local midnight.
  std::ofstream(dir.path() + "/holiday.json")
      << R"({"data":[{"wday":"星期五","utime":)" << Midnight(2025, 4, 4) << R"(},{"wday":"星期六","utime":)"
      << Midnight(2025, 4, 5) << R"(},{"wday":"星期一","utime":)" << Midnight(2026, 1, 5) << "}]}";
  Data data;
  std::string error;
  ASSERT_TRUE(LoadDataFolder(dir.path(), data, error)) << error;
  EXPECT_EQ(data.holidays, (std::set<std::string>{"20250404", "20250405", "20260105"}));

  suitetest::TempDir none;
  // data still holds the three dates of the first load. Finding it empty afterwards shows that a
  // load replaces the holidays and does not add to them.
  ASSERT_TRUE(LoadDataFolder(none.path(), data, error)) << error;
  EXPECT_TRUE(data.holidays.empty());
}

// A trading day is answered with itself, any other date with the next day that is neither weekend
// nor holiday. Across the new year: Thursday 20261231 and Friday 20270101 are holidays, the 2nd
// and 3rd are a weekend, so Monday 20270104 is the answer.
TEST(SimFrontData, TheTradingDaySkipsWeekendsAndHolidays) {
  // The weekend of 3 and 4 May is not listed, so getting from 20250501 to 20250506 takes both the
  // holiday rule and the weekend rule.
  const std::set<std::string> mayDay = {"20250501", "20250502", "20250505"};
  struct Case {
    std::string date;
    std::set<std::string> holidays;
    std::string tradingDay;
  } cases[] = {
      {"20250516", {}, "20250516"},              // Friday
      {"20250517", {}, "20250519"},              // Saturday: Monday
      {"20250518", {}, "20250519"},              // Sunday: Monday
      {"20250519", {}, "20250519"},              // Monday
      {"20250517", {"20250519"}, "20250520"},    // Monday a holiday: Tuesday
      {"20250404", {"20250404"}, "20250407"},    // a Friday holiday, then the weekend
      {"20250501", mayDay, "20250506"},          // Thursday to Monday off
      {"20250430", mayDay, "20250430"},          // the day before
      {"20261226", {}, "20261228"},              // a Saturday at the end of a year
      {"20261231", {"20261231", "20270101"}, "20270104"},  // across the new year
      {"20240229", {}, "20240229"},              // a leap day, Thursday
      {"20250230", {}, "20250230"},              // no such date: given back
      {"2025-5-1", {}, "2025-5-1"},              // no date: given back
      {"", {}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(TradingDayOn(c.date, c.holidays), c.tradingDay) << c.date;
  // A year of holidays has no trading day: the date stands.
  std::set<std::string> everyDay;
  // The set's size ends the loop, so a date met twice would not count twice. The 400 dates run
  // from 20250501 to 20260604; a search that went on past them would find Friday 20260605 and fail
  // the check below.
  for (long long t = Midnight(2025, 5, 1); everyDay.size() < 400; t += 86400) {
    // Days are 23 or 25 hours long when clocks change, so steps of 86400 seconds can drift an hour
    // off midnight. Taking noon keeps each step on its own date.
    const std::time_t noon = static_cast<std::time_t>(t + 12 * 3600);
    std::tm tm{};
    localtime_r(&noon, &tm);
    char text[16];
    std::strftime(text, sizeof text, "%Y%m%d", &tm);
    everyDay.insert(text);
  }
  EXPECT_EQ(TradingDayOn("20250501", everyDay), "20250501");
}

// The emptiness checks are needed because a missing file is no error: a folder without accounts or
// instruments would load as well.
TEST(SimFrontData, ShippedFolderReads) {
  Data data;
  std::string error;
  ASSERT_TRUE(LoadDataFolder(suitetest::BuiltSuiteDir() + "/simfrontdata", data, error)) << error;
  EXPECT_FALSE(data.accounts.empty());
  EXPECT_FALSE(data.instruments.empty());
}

// The terminal values a position with the margin ratios of its contract table
// (config/InstrumentConfigSim.json, fields 12 and 13) and config/marginConfig.json;
// the sample installation's must be the broker's, or one position shows two margins.
TEST(SimFrontData, TheSampleContractTableHoldsTheBrokersMarginRatios) {
  Data data;
  std::string error;
  ASSERT_TRUE(LoadDataFolder(suitetest::BuiltSuiteDir() + "/simfrontdata", data, error)) << error;
  // Treats the file as lines of comma-separated fields and returns the first line whose first
  // field is the code, or an empty vector when there is none or the file does not open.
  const auto fieldsOf = [](const std::string& file, const std::string& code) {
    std::ifstream in(suitetest::BuiltSuiteDir() + "/config/" + file);
    for (std::string line; std::getline(in, line);) {
      std::vector<std::string> fields;
      std::stringstream parts(line);
      for (std::string field; std::getline(parts, field, ',');) fields.push_back(field);
      // A blank line yields no fields, so the emptiness test must come before fields[0].
      if (!fields.empty() && fields[0] == code) return fields;
    }
    return std::vector<std::string>{};
  };
  // Contracts the sample lacks are skipped silently; without this count the test could pass having
  // compared nothing.
  int listed = 0;
  for (const simfront::Instrument& in : data.instruments) {
    const auto contract = fieldsOf("InstrumentConfigSim.json", in.code);
    if (contract.empty()) continue;  // a contract the sample does not list
    ++listed;
    // ASSERT, since indexes 11 and 12 are read next: fields 12 and 13 when counted from 1.
    ASSERT_GE(contract.size(), 13u) << in.code;
    EXPECT_DOUBLE_EQ(std::stod(contract[11]), in.longMargin) << in.code;
    EXPECT_DOUBLE_EQ(std::stod(contract[12]), in.shortMargin) << in.code;
    const auto margin = fieldsOf("marginConfig.json", in.code);
    // The long ratio is at index 1 and the short one at index 3.
    ASSERT_EQ(margin.size(), 5u) << in.code;
    EXPECT_DOUBLE_EQ(std::stod(margin[1]), in.longMargin) << in.code;
    EXPECT_DOUBLE_EQ(std::stod(margin[3]), in.shortMargin) << in.code;
  }
  EXPECT_GT(listed, 0) << "rb2505, the contract the sample trades, is in both";
  // The count above is satisfied by any contract, so rb2505 is looked up by name.
  EXPECT_FALSE(fieldsOf("InstrumentConfigSim.json", "rb2505").empty());
}

}  // namespace
