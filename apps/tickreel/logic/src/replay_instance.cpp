/*
 * Builds the base instance from an edition-dependent name, the user id and the folder.
 */
#include "tickreel/logic/replay_instance.h"

#include <utility>

#include "tickreel/logic/replay_startup.h"

ReplayInstance::ReplayInstance(bool spEdition, std::string userId, std::string folder)
    : ProgramInstance(Replay_InstanceName(spEdition), std::move(userId), std::move(folder)) {}
