#pragma once

// Real-time scheduling for the sound output module's threads, so that a busy
// machine does not keep them waiting: asked of RealtimeKit over the system
// D-Bus where it runs (as PulseAudio's own clients do), else set directly
// (SCHED_RR) within the process's RLIMIT_RTPRIO; where neither is granted the
// thread stays as it is. Which one it got is written as a debug line in the
// category "tinkvell.sound.realtime" (off unless QT_LOGGING_RULES turns it on).

namespace tinkvell::sound_output {

// How the calling thread is scheduled after makeThreadRealtime().
enum class Scheduling {
    RealtimeKit, // granted by RealtimeKit
    RoundRobin,  // SCHED_RR set directly
    Normal,      // neither was granted
};

// Asks real-time scheduling for the calling thread (named `name` in the log line); what it got.
Scheduling makeThreadRealtime(const char* name);

} // namespace tinkvell::sound_output
