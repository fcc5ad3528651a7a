// One replay program per edition on the computer: the shared single-instance
// rule (foundation/program_instance.h) under the names "tickreel" and
// "tickreel_Sp".
#pragma once

#include <string>

#include "foundation/program_instance.h"

// The notice code of a raise (the "come to the front" code every main window answers).
inline constexpr std::int32_t kReplayRaiseCode = kProgramRaiseCode;

class ReplayInstance : public ProgramInstance {
 public:
  ReplayInstance(bool spEdition, std::string userId, std::string folder = {});
};
