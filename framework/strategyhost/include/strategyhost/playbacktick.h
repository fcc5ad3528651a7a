// The playback tick: the latest tick a history playback delivered. The
// playback thread writes it, the trading core reads the latest quote from it
// in the history environment. Both take whole copies under its lock, so a
// reader never sees half of one tick and half of the next.
#pragma once

#include "formula/public.h"

TickValue Pm_GetPlaybackTick();
void Pm_SetPlaybackTick(const TickValue& tick);
