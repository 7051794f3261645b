#pragma once

// The whole sound library at once: the timeline of a Morse text, its
// rendering and the WAV writer. Code in this tree includes the part it uses.

#include "sound/rendering.h"
#include "sound/timeline.h"
#include "sound/wav_writing.h"
