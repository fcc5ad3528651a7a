// The module interface: exports, loading, private copies, version check.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <future>
#include <set>

#include "formula/loader.h"
#include "platform/fileio.h"
#include "platform/library.h"
#include "platform/process.h"
#include "testing/suite_test.h"

namespace {

using formula::FormulaInstance;
using formula::FormulaModule;

std::shared_ptr<FormulaModule> LoadProbe(const FormulaModule::Options& options = {}) {
  std::string error;
  std::shared_ptr<FormulaModule> m = FormulaModule::Load(PROBE_MODULE, options, error);
  EXPECT_TRUE(m) << error;
  return m;
}

TickValue Bar(double time, double close) {
  TickValue t;
  t.tradeTime = time;
  t.open = t.high = t.low = t.close = close;
  return t;
}

std::set<std::string> FolderEntries(const std::string& dir) {
  std::set<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      const std::string n = e->d_name;
      if (n != "." && n != "..") names.insert(n);
    }
    closedir(d);
  }
  return names;
}

TEST(FormulaModule, ExportsOnlyTheModuleFunctions) {
  suitetest::TempDir tmp;
  const std::string outPath = tmp.path() + "/nm.txt";
  const int fd = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(fd, 0);
  plat::ProcessOptions po;
  po.stdoutFd = fd;
  const auto started = plat::StartProcess("/usr/bin/nm", {"-D", "--defined-only", PROBE_MODULE}, po);
  close(fd);
  ASSERT_TRUE(started.ok());
  ASSERT_EQ(plat::WaitProcess(started.pid), 0);
  const std::string text = plat::ReadWholeFile(outPath).value_or("");
  std::set<std::string> symbols;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    const auto space = line.find_last_of(' ');
    if (space == std::string::npos) continue;
    const char kind = line.size() > space - 1 ? line[space - 1] : ' ';
    if (kind == 'T' || kind == 'W' || kind == 'D' || kind == 'B' || kind == 'V' || kind == 'R')
      symbols.insert(line.substr(space + 1));
  }
  const std::set<std::string> expected = {"CreateFormula", "SetFormlaVar", "BindData",      "Execute",
                                          "FormulaClear",  "UnBindData",   "DeleteFormula", "FormulaLayoutMark"};
  // The version script's node name may appear as an absolute symbol; nothing else may.
  std::set<std::string> functions;
  for (const auto& s : symbols)
    if (s.find('@') == std::string::npos) functions.insert(s);
  EXPECT_EQ(functions, expected) << text;
}

TEST(FormulaModule, RunsBarByBarWithUpdatePasses) {
  SysFunction sys;
  std::string error;
  auto instance = FormulaInstance::Create(LoadProbe(), &sys, error);
  ASSERT_TRUE(instance) << error;
  FormulaBase* f = instance->Formula();
  EXPECT_EQ(f->m_fomulaName, "probe");
  EXPECT_EQ(instance->ParamNames(), (std::vector<std::string>{"Length", "Weight"}));
  EXPECT_EQ(instance->ParamValues(), (std::vector<double>{5, 2}));

  FormulaDataFunClass desc;
  desc.SetInfo("rb2405", 60, NOW_PRICE, nullptr);
  desc.m_dataHandle = "ticks";
  desc.KBarData.push_back(Bar(1, 1));
  desc.m_instrumentDetailInfo.dMargin = 0.2;
  desc.m_tv.close = 9;
  FormulaDataFunClass* data = instance->Bind(desc);
  ASSERT_NE(data, nullptr);
  // Only the description of the series is copied.
  EXPECT_EQ(data->m_Exchange_Code, "rb2405");
  EXPECT_EQ(data->m_dataHandle, "ticks");
  EXPECT_TRUE(data->KBarData.empty());
  EXPECT_EQ(data->m_instrumentDetailInfo.dMargin, 0.4);
  EXPECT_EQ(data->m_tv.close, 0);

  instance->Execute();  // no bars: nothing happens
  EXPECT_TRUE(f->time_Value_type_map["Close"].empty());

  const double closes[] = {10, 11, 12};
  for (int i = 0; i < 3; ++i) {
    data->KBarData.push_back(Bar(1709514000 + 60 * i, closes[i] - 1));
    data->m_IsInsertOneBar = true;
    instance->Execute();
    data->KBarData.MutableBack().close = closes[i];
    data->m_IsInsertOneBar = false;
    instance->Execute();
  }
  const auto& line = f->time_Value_type_map["Close"];
  ASSERT_EQ(line.size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(line[i].m_value, closes[i]);

  instance->Clear();
  EXPECT_TRUE(f->time_Value_type_map["Close"].empty());
  EXPECT_EQ(f->time_Value_type_map.count("Close"), 1u);
  EXPECT_TRUE(data->KBarData.empty());
}

TEST(FormulaModule, UnbindKeepsOrderAndTheHandleValid) {
  SysFunction sys;
  std::string error;
  auto instance = FormulaInstance::Create(LoadProbe(), &sys, error);
  ASSERT_TRUE(instance) << error;
  FormulaDataFunClass desc;
  FormulaDataFunClass* first = instance->Bind(desc);
  FormulaDataFunClass* second = instance->Bind(desc);
  FormulaBase* f = instance->Formula();
  EXPECT_EQ(f->DataSize(), 2);
  EXPECT_EQ(&f->Data(0), first);
  EXPECT_EQ(&f->Data(1), second);
  instance->Unbind(first);
  EXPECT_EQ(f->DataSize(), 1);
  EXPECT_EQ(&f->Data(0), second);
  instance->Unbind(first);
  EXPECT_EQ(f->DataSize(), 1);
  first->KBarData.push_back(Bar(1, 1));  // still a live object
  EXPECT_EQ(first->BarCount(), 1);
}

TEST(FormulaModule, NoExceptionLeavesTheModule) {
  SysFunction sys;
  std::string error;
  auto instance = FormulaInstance::Create(LoadProbe(), &sys, error);
  ASSERT_TRUE(instance) << error;
  instance->SetParams({5, -1});
  FormulaDataFunClass desc;
  FormulaDataFunClass* data = instance->Bind(desc);
  data->KBarData.push_back(Bar(1709514000, 1));
  data->m_IsInsertOneBar = true;
  instance->Execute();  // Calculate throws inside; the export swallows it
  EXPECT_TRUE(instance->Formula()->time_Value_type_map["Close"].empty());
}

TEST(FormulaModule, DeleteFormulaOfNullIsFalse) {
  auto module = LoadProbe();
  EXPECT_FALSE(module->Exports().DeleteFormula(nullptr));
  EXPECT_EQ(module->Exports().HasFutureData, nullptr);
  SysFunction sys;
  std::string error;
  FormulaBase* f = module->Create(&sys, error);
  ASSERT_NE(f, nullptr) << error;
  EXPECT_TRUE(module->Exports().DeleteFormula(f));
}

TEST(FormulaModule, OptionalHasFutureDataExport) {
  std::string error;
  auto module = FormulaModule::Load(PROBE_QUERY_MODULE, error);
  ASSERT_TRUE(module) << error;
  ASSERT_NE(module->Exports().HasFutureData, nullptr);
  EXPECT_TRUE(module->Exports().HasFutureData());
}

// Loading a module runs what the program hooks on library loads: once for
// the opening, once for each export found; a refused file runs nothing.
TEST(FormulaModule, ALoadRunsTheProgramsLoadHooks) {
  int opened = 0, found = 0;
  {
    plat::LoadHook open("LoadLibraryW", [&opened] { ++opened; });
    plat::LoadHook lookUp("GetProcAddress", [&found] { ++found; });
    std::string error;
    auto module = FormulaModule::Load(PROBE_QUERY_MODULE, error);
    ASSERT_TRUE(module) << error;
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(found, 9) << "seven exports, HasFutureData and the layout mark";
    EXPECT_FALSE(FormulaModule::Load("/nonexistent/x.so", error));
    EXPECT_EQ(opened, 1);
  }
  std::string error;
  EXPECT_TRUE(FormulaModule::Load(PROBE_QUERY_MODULE, error));
  EXPECT_EQ(opened, 1) << "no hook once they ended";
}

TEST(FormulaModule, RefusesAnotherEngineVersion) {
  std::string error;
  auto module = FormulaModule::Load(PROBE_V10_MODULE, error);
  ASSERT_TRUE(module) << error;
  SysFunction sys;
  EXPECT_EQ(module->Create(&sys, error), nullptr);
  EXPECT_NE(error.find("V1.0"), std::string::npos) << error;
}

// A module whose layout mark is missing (built before modules carried one)
// or another than the host's is refused as it loads, before a formula is
// made, with the module named and a rebuild asked for; a marked one loads.
TEST(FormulaModule, RefusesAModuleOfAnotherLayoutOrWithoutTheMark) {
  const struct {
    const char* path;
    const char* why;
  } cases[] = {
      {PROBE_UNMARKED_MODULE, "built before formula modules carried a layout mark"},
      {PROBE_OTHERMARK_MODULE, "built for another layout of the formula run-time"},
  };
  suitetest::TempDir tmp;
  for (const auto& c : cases) {
    for (const bool privateCopy : {true, false}) {
      SCOPED_TRACE(std::string(c.path) + (privateCopy ? " (private copy)" : " (in place)"));
      FormulaModule::Options options;
      options.privateCopy = privateCopy;
      options.copyFolder = tmp.path() + "/copies";
      std::string error;
      FormulaModule::LoadFailure failure = FormulaModule::LoadFailure::kNone;
      EXPECT_FALSE(FormulaModule::Load(c.path, options, error, failure));
      EXPECT_EQ(failure, FormulaModule::LoadFailure::kOtherLayout);
      EXPECT_EQ(error.rfind(std::string(c.path) + ": ", 0), 0u) << error;
      EXPECT_NE(error.find(c.why), std::string::npos) << error;
      EXPECT_NE(error.find("rebuild it"), std::string::npos) << error;
      EXPECT_EQ(error.find("/copies"), std::string::npos) << error;
      if (privateCopy) EXPECT_TRUE(FolderEntries(options.copyFolder).empty());
    }
  }
  // The other mark is named beside this program's.
  std::string error;
  EXPECT_FALSE(FormulaModule::Load(PROBE_OTHERMARK_MODULE, error));
  char marks[64];
  std::snprintf(marks, sizeof marks, "mark %016llx, this program's %016llx",
                static_cast<unsigned long long>(kFormulaLayoutMark ^ 1),
                static_cast<unsigned long long>(kFormulaLayoutMark));
  EXPECT_NE(error.find(marks), std::string::npos) << error;

  // The same probe with this program's mark loads and runs.
  FormulaModule::LoadFailure failure = FormulaModule::LoadFailure::kOtherLayout;
  std::shared_ptr<FormulaModule> marked = FormulaModule::Load(PROBE_MODULE, {}, error, failure);
  ASSERT_TRUE(marked) << error;
  EXPECT_EQ(failure, FormulaModule::LoadFailure::kNone);
  SysFunction sys;
  EXPECT_TRUE(FormulaInstance::Create(marked, &sys, error)) << error;
}

// The mark follows what it folds: one member more, another alignment or
// another order of the same structs gives another mark.
TEST(FormulaModule, TheLayoutMarkFollowsSizesAlignmentsAndOrder) {
  struct One { double x; };
  struct Two { double x, y; };
  struct Bytes { char c[8]; };
  constexpr uint64_t start = 0xcbf29ce484222325ull;
  static_assert(FormulaLayout::FoldAll<One>(start) != FormulaLayout::FoldAll<Two>(start));
  static_assert(FormulaLayout::FoldAll<One>(start) != FormulaLayout::FoldAll<Bytes>(start));
  static_assert(FormulaLayout::FoldAll<One, Two>(start) != FormulaLayout::FoldAll<Two, One>(start));
  static_assert(FormulaLayout::FoldAll<One>(start) == FormulaLayout::FoldAll<One>(start));
  EXPECT_NE(kFormulaLayoutMark, 0u);
}

// The mark of this run-time is the one modules built before carry: the
// objects a host and a module share keep their layout (a pass's in-place
// steps are worked out by the module's own code, in room the pass record
// had), so those modules load and run. A change of it refuses them all.
TEST(FormulaModule, TheLayoutMarkIsThatOfModulesBuiltBefore) {
  EXPECT_EQ(kFormulaLayoutMark, 0x658cdc9a6e2f7178ull);
  EXPECT_EQ(sizeof(FormulaPass), 56u);
  EXPECT_EQ(sizeof(FormulaPassLink), 88u);
}

TEST(FormulaModule, RefusesMissingFilesAndNonModules) {
  std::string error;
  EXPECT_FALSE(FormulaModule::Load("/nonexistent/x.so", error));
  EXPECT_FALSE(error.empty());
  suitetest::TempDir tmp;
  const std::string bogus = tmp.path() + "/bogus.so";
  ASSERT_TRUE(plat::WriteFileAtomic(bogus, "not a library"));
  for (const bool privateCopy : {true, false}) {
    SCOPED_TRACE(privateCopy ? "private copy" : "in place");
    FormulaModule::Options options;
    options.privateCopy = privateCopy;
    options.copyFolder = tmp.path() + "/copies";
    error.clear();
    EXPECT_FALSE(FormulaModule::Load(bogus, options, error));
    // The loader's reason, about the file the user gave: never the private copy.
    EXPECT_EQ(error.rfind("cannot load " + bogus + ": ", 0), 0u) << error;
    EXPECT_EQ(error.find(bogus, 12 + bogus.size()), std::string::npos) << error;
    EXPECT_EQ(error.find("/copies"), std::string::npos) << error;
    EXPECT_GT(error.size(), 14 + bogus.size()) << error;
  }
}

// A FIFO or a folder in a module's place is refused by its type before it is
// opened or copied (a FIFO without a writer would block the load for ever).
TEST(FormulaModule, RefusesWhatIsNoRegularFileBeforeOpeningIt) {
  suitetest::TempDir tmp;
  const std::string fifo = tmp.path() + "/fifo.so";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string folder = tmp.path() + "/folder.so";
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  struct Case {
    std::string path;
    const char* kind;
  };
  for (const Case& c : {Case{fifo, "a FIFO"}, Case{folder, "a folder"}}) {
    for (const bool privateCopy : {true, false}) {
      SCOPED_TRACE(c.path + (privateCopy ? " (private copy)" : " (in place)"));
      FormulaModule::Options options;
      options.privateCopy = privateCopy;
      options.copyFolder = tmp.path() + "/copies";
      std::string error;
      auto load = std::async(std::launch::async, [&] { return FormulaModule::Load(c.path, options, error); });
      if (load.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
        const int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0) close(writer);
        load.wait();
        FAIL() << "the load waited on the FIFO";
      }
      EXPECT_FALSE(load.get());
      EXPECT_EQ(error, c.path + ": not a regular file (" + c.kind + ")");
      if (privateCopy) {
        EXPECT_TRUE(FolderEntries(options.copyFolder).empty()) << "no copy begun";
      }
    }
  }
}

TEST(FormulaModule, PrivateCopiesLiveInAUserOnlyFolderAndVanish) {
  suitetest::TempDir tmp;
  FormulaModule::Options options;
  options.copyFolder = tmp.path() + "/copies";
  auto a = LoadProbe(options);
  auto b = LoadProbe(options);
  ASSERT_TRUE(a && b);
  struct stat st {};
  ASSERT_EQ(lstat(options.copyFolder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_TRUE(FolderEntries(options.copyFolder).empty());  // removed once mapped
  // Two loads are two copies: their formula objects are independent.
  SysFunction sys;
  std::string error;
  auto ia = FormulaInstance::Create(a, &sys, error);
  auto ib = FormulaInstance::Create(b, &sys, error);
  ASSERT_TRUE(ia && ib);
  EXPECT_NE(a->Exports().CreateFormula, b->Exports().CreateFormula);

  // A folder that others may enter is tightened; a link in its place is refused.
  const std::string open = tmp.path() + "/open";
  ASSERT_EQ(mkdir(open.c_str(), 0755), 0);
  options.copyFolder = open;
  EXPECT_TRUE(LoadProbe(options));
  ASSERT_EQ(lstat(open.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  const std::string link = tmp.path() + "/link";
  ASSERT_EQ(symlink(open.c_str(), link.c_str()), 0);
  options.copyFolder = link;
  error.clear();
  EXPECT_FALSE(FormulaModule::Load(PROBE_MODULE, options, error));
  EXPECT_FALSE(error.empty());

  std::string folderError;
  const std::string dir = formula::PrivateCopyFolder(folderError);
  ASSERT_FALSE(dir.empty()) << folderError;
  ASSERT_EQ(lstat(dir.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(st.st_uid, geteuid());
}

}  // namespace
