// The port through which the trading core sends its notices about running
// strategy models (the trade database's run-mode switches and removals),
// without knowing the client that carries them. The program's composition
// points it at the cloud gateway's notice client (Gateway_ModelNoticePort);
// unset, every notice is refused and nothing goes out.
//
// Both functions return the client's result: 0 when the notice went out,
// another value (the MQTT library's code) when it was refused. Callers go on
// either way. Safe from any thread.
#pragma once

#include <functional>
#include <string>

struct ModelNoticePort {
  // A model's settings text under its key (a run-mode switch with refresh).
  std::function<int(const std::string& settings, int key)> publishCodeList;
  // A model of the key ended or was removed.
  std::function<int(int key)> publishOne;
};

// The value returned while no port is set: nothing was sent.
inline constexpr int kModelNoticeUnset = -1;

void Trade_SetModelNoticePort(ModelNoticePort port);
int Trade_PublishModelCodeList(const std::string& settings, int key);
int Trade_PublishModelEnded(int key);
