// The generator without its window: a description file made into a script
// container (--generate) or into the user's compiled strategy (--build),
// through the same generator object the window uses.
#include "headless.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/foundation.h"
#include "foundation/install.h"
#include "platform/cli.h"
#include "stratforge/generator/auto_creat_indicator.h"
#include "ui/program_main.h"

using namespace AUTO_CREAT_INDICATOR;

namespace {

constexpr const char* kHeadlessDescription =
    "The strategy generator without its window. --generate DESC.json --out FILE.qrx writes the script of the\n"
    "described strategy into the container FILE.qrx; --build DESC.json --name NAME makes (or replaces) the\n"
    "user's strategy NAME from the description, generates, compiles and builds it into the user folder's\n"
    "module. ARG is the launch argument (its first field, the user id, is needed by --build).\n"
    "DESC.json: {\"name\", \"options\": {openCloseVol, addPrice, marketPriceType, usePreBar, nVar, tipType, nVar1,\n"
    "longSellSameFlag, shortSellSameFlag}, \"conditions\": {\"开多条件\"|\"平多条件\"|\"开空条件\"|\"平空条件\":\n"
    "[{\"indicator\": \"MACD 平滑异同移动平均线(12,26,9)\", \"condition\": \"DIF上穿DEA\"}]}, \"timeFilters\": [\"[不交易时段]09:00:00至09:30:00\"],\n"
    "\"stopRules\": [\"固定止盈 100 跳 (按一手计算)\"]} (share/gen/macd.json is one).";

// The message of a generation's answer other than 1, as the window shows it.
const char* GenerationText(int answer) {
  // Both roads test for 1 before they ask for a text, so success never gets here. Codes 5 and 7
  // have a message of their own; an answer such as 3 falls to the general one, so an unlisted code
  // is still reported.
  switch (answer) {
    case 5: return "没有开平仓条件数据,请确认!";
    case 7: return "开仓区域和平仓区域的条件单相同,会导致开平仓错误,请确认!";
    default: return "生成策略错误!";
  }
}

// Returns the exit status 1 along with the message, so a failing step can print and leave in one
// statement. Misuse goes through plat::UsageError instead, which keeps the two kinds of status
// apart.
int Fail(const CLI::App& app, const std::string& message) {
  plat::PrintError(app, message);
  return 1;
}

}  // namespace

// Looks at the raw arguments before any parsing, since the answer decides which parser runs. Whole
// words are compared and the position is free: in `stratforge 42 --build d.json` the match is at
// index 2.
bool Stratforge_IsHeadless(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--generate") == 0 || std::strcmp(argv[i], "--build") == 0) return true;
  return false;
}

// Settles all arguments first, then reads and checks the description, and only then splits:
// --generate writes a container and returns, --build goes on through the user's store to the
// compiler.
int Stratforge_HeadlessMain(int argc, char** argv) {
  CLI::App app{kHeadlessDescription, "stratforge"};
  plat::SetUpCommandLine(app);
  std::string argument, dir, generate, out, build, name;
  app.add_option("ARG", argument, "the launch argument \"user|...\"")->type_name("ARG");
  app.add_option("--dir", dir, "the installation (default: the program's folder)")->type_name("DIR");
  auto* gen = app.add_option("--generate", generate, "the description to write as a script")->type_name("DESC.json");
  auto* outOpt = app.add_option("--out", out, "the script container --generate writes")->type_name("FILE.qrx");
  auto* buildOpt = app.add_option("--build", build, "the description to build as the user's strategy")
                       ->type_name("DESC.json");
  auto* nameOpt = app.add_option("--name", name, "the strategy's name (--build)")->type_name("NAME");
  // The two options shut each other out, so the code below can take whichever text is not empty as
  // the chosen road.
  gen->excludes(buildOpt);
  outOpt->needs(gen);
  nameOpt->needs(buildOpt);
  app.footer("Exit status: 0 written or built; 1 a description that cannot be used, a generation or build that\n"
             "failed (its message on standard error); 2 misuse.");
  if (const auto status = plat::ParseCommandLine(app, argc, argv)) return *status;
  // The needs() rule above only catches --out without --generate; this catches the opposite case.
  if (!generate.empty() && out.empty()) return plat::UsageError(app, "--generate needs --out FILE.qrx");
  // The user id is what stands before the first bar: "42|host|1883" gives "42". Without a bar find
  // returns npos and the whole argument is taken; an empty argument gives an empty id, which only
  // --build refuses.
  const std::string user = argument.substr(0, argument.find('|'));
  if (!build.empty() && user.empty()) return plat::UsageError(app, "--build needs the launch argument (its user id)");
  if (const auto status = Ui_UseDirAndPicture(app, dir, "")) return *status;
  Sys_InitProcess();

  StrategyDescription description;
  std::string error;
  if (!ReadStrategyDescription(generate.empty() ? build : generate, description, error)) return Fail(app, error);
  // The fallback comes before the name check, so a name taken from the description has to pass
  // IsValidPolicyName just as one given by --name does.
  if (name.empty()) name = description.name;
  if (!build.empty() && !IsValidPolicyName(name)) return Fail(app, kInvalidPolicyNameText);

  AutoCreatIndicator generator(user);
  // Checked ahead of both roads, so a description refused here never gets as far as clearing or
  // saving a stored strategy.
  if (const std::string problem = generator.DescriptionProblem(description); !problem.empty())
    return Fail(app, problem);

  if (!generate.empty()) {
    // This road neither opens nor creates a strategy in the store, so the name and the target path
    // are set by hand before the script is made.
    generator.SetCurrentName(name.empty() ? "generated" : name);
    generator.SetScriptPath(out);
    generator.ApplyDescription(description);
    const int answer = generator.CreatPolicyScript();
    if (answer != 1) return Fail(app, GenerationText(answer));
    std::printf("%s\n", out.c_str());
    return 0;
  }

  if (!generator.StoreOpen()) return Fail(app, "用户 " + user + " 的策略库打不开");
  ScriptFuncInfo row;
  if (generator.QryUserPolicyInfo(name, row)) {
    // The strategy is there: its conditions are replaced by the description's.
    ModalOptionData options;
    if (generator.OpenPolicy(name, options) != 1) return Fail(app, "策略 " + name + " 打不开");
    for (const char* kind : kConditionKinds) generator.ClearCondition(kind);
  } else if (!generator.CreatNewPolicy(name)) {
    return Fail(app, "策略 " + name + " 建不成");
  }
  // Must follow the clearing above, or the old conditions would stand beside the new ones. The
  // save comes before script and compilation: when one of those fails, the run ends with 1 and the
  // store keeps the new content.
  generator.ApplyDescription(description);
  if (!generator.SaveModalOption(generator.Options())) return Fail(app, "策略保存失败！");
  const int answer = generator.CreatPolicyScript();
  if (answer != 1) return Fail(app, GenerationText(answer));
  if (!generator.CompilePolicy()) {
    for (const std::string& e : generator.CompileErrors()) std::fprintf(stderr, "%s\n", e.c_str());
    // The raw build output is printed only when no single errors are listed, so a failure without
    // a list still shows its cause.
    if (generator.CompileErrors().empty() && !generator.BuildOutput().empty())
      std::fprintf(stderr, "%s", generator.BuildOutput().c_str());
    return Fail(app, "策略编译失败!");
  }
  std::string text, json, module;
  generator.GetPolicyFilePath(name, text, json, module);
  // Read again because the first query ran before the build, and for a new strategy it found no
  // row at all; the function name printed below comes from this one.
  generator.QryUserPolicyInfo(name, row);
  std::printf("策略编译成功! %s %s\n", row.funcname.c_str(), module.c_str());
  return 0;
}
