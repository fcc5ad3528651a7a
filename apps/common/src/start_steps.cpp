/*
 * Fills the step table with lambdas that forward to the shared log, settings, branding and prompt
 * functions; none of them runs until the start calls its step.
 */
#include "satellite/start_steps.h"

#include "foundation/install.h"
#include "foundation/log.h"
#include "marketdata/contracts.h"
#include "settings/startup.h"
#include "trading/branding.h"
#include "ui/prompt.h"

// The strings are captured by copy because the steps run later, when the caller's references may
// be gone.
void Satellite_ComposeStartSteps(ProgramStartSteps& s, const std::string& caption, const std::string& instanceName,
                                 std::shared_ptr<void> keep, std::unique_ptr<ProgramInstance>* instance) {
  s.showLoginBox = [caption](const std::string& text) { Prompt_MessageBox(nullptr, text, caption, MB_OK); };
  s.displayName = [] {
    SysDataConfig branding;
    branding.LoadFromFile();
    return branding.strSoftName;
  };
  s.fileSettingInit = [] { UI_FileSettingInit(""); };
  // `instance` is a raw pointer, so capturing `keep` is what stops it dangling if `keep` owns its
  // target.
  s.singleInstance = [keep, instance, instanceName](const std::string& userId) {
    *instance = std::make_unique<ProgramInstance>(instanceName, userId, Program_RuntimeDir());
    // The object stays in `*instance` after the return; a local one would be destroyed here, while
    // the program still starts.
    if ((*instance)->First()) return true;
    (*instance)->AskFirstToRaise();
    return false;
  };
  s.resetLog = [](const std::string& file) { File_ResetDebugLog(file.c_str()); };
  s.setLogPath = [](const std::string& file) { File_SetLogFilePath(file); };
  s.setUserId = [](const std::string& userId, const std::string& credential, const std::string& version) {
    CFuturesInstrumentInfo::SetUserId(userId, credential, version, 0, "");
  };
  s.setTickServer = [](const std::string& host, const std::string& port) { File_SetTickServer(host, port); };
  // A configured local-network address is kept by File_SetMqttAndHisServer; an empty host leaves its pair.
  s.setServers = [](const std::string& mh, const std::string& mp, const std::string& hh, const std::string& hp) {
    File_SetMqttAndHisServer(mh, mp, hh, hp);
  };
  // The text is passed as an argument to "%s\n", so a percent sign in it is not read as a format.
  s.tellServerProblem = [caption](const std::string& text) {
    Log_Default("InitInstance", "%s\n", text.c_str());
    Prompt_MessageBox(nullptr, text, caption, MB_OK | MB_ICONEXCLAMATION);
  };
}
