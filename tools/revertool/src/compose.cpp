/*
 * Supplies the two services that act on processes: stopping the main program, with the default
 * grace period, and starting it again detached. The remaining services stay empty here and are
 * filled in by the window.
 */
#include "compose.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>

#include "platform/process.h"
#include "revertool/process_stop.h"
#include "revertool/workpaths.h"

RollbackServices Revertool_Compose() {
  RollbackServices s;
  s.stopProgram = [](const std::string& program) { return static_cast<int>(Proc_StopProgram(program).size()); };
  s.startProgram = [](const std::string& program, std::string& error) {
    // The terminal lives on its own: it keeps none of our output streams.
    const int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    plat::ProcessOptions options;
    options.workingDir = Path_GetProgramDir();
    options.stdoutFd = nowhere;
    options.stderrFd = nowhere;
    const plat::SpawnResult started = plat::StartDetached(program, {}, options);
    // The started program holds its own copies of the descriptor, so ours is closed whether or not
    // the start succeeded.
    if (nowhere >= 0) ::close(nowhere);
    if (!started.ok()) error = std::strerror(started.error != 0 ? started.error : ENOENT);
    return started.ok();
  };
  return s;
}
