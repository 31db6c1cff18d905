// The desktop sound server's own playback streams: PipeWire's native one, and PulseAudio's (also
// served by PipeWire's PulseAudio service). Unlike SDL's devices they rest once everything has
// been silent for a while, so the program at rest takes no wake-ups at all, and they ask the
// server for exactly the latency a typed note needs. A note that wakes a resting stream is mixed
// the moment the server takes frames again, so it is heard no later than in a running stream.
// A server that goes away (killed, restarted) is found again when it is back; the program never
// waits for it, and the notes meanwhile are silent.
#pragma once

#include <cstdio>
#include <string>

#include "platform/common/audio_device.h"

// How long a stream keeps running after the last sound: longer than any rest in a song, so that a
// song's timing never depends on its output waking.
constexpr int SERVER_STREAM_REST_AFTER_FRAMES = AUDIO_REQUEST_RATE;  // one second
// From the mixer's frames to the speaker on PulseAudio: the stream's whole buffer.
constexpr int SERVER_STREAM_LATENCY_FRAMES = 2 * AUDIO_REQUEST_FRAMES;
// The same buffer asked of PipeWire's PulseAudio service, which counts its graph's quantum (256
// frames) into the latency.
constexpr int PIPEWIRE_PULSE_LATENCY_FRAMES = SERVER_STREAM_LATENCY_FRAMES + AUDIO_REQUEST_FRAMES;
// PulseAudio asks for more each time this much has played.
constexpr int SERVER_STREAM_REQUEST_FRAMES = AUDIO_REQUEST_FRAMES / 2;

// A server that does not answer by then is given up at start-up. Both streams may wait so long
// before SDL's device is tried, and the first frame waits for them.
constexpr int SERVER_CONNECT_TIMEOUT_SECONDS = 1;
// While a server that was there has gone, its stream is made anew this often, from the stream's
// own thread, until the server is back.
constexpr int SERVER_RETRY_MILLIS = 250;

// The name both servers list the program's stream under.
inline const char* ServerStreamName() { return ApplicationTitle.empty() ? "Ostinade" : ApplicationTitle.c_str(); }

extern const AudioDevice PIPEWIRE_STREAM;
extern const AudioDevice PULSE_AUDIO_STREAM;

// Says on the standard error that a stream lost its server (why), or found it again.
inline void ReportServerStream(const char* stream, const char* what, const std::string& why = "") {
    std::fprintf(stderr, "%s: sound: %s %s%s%s\n", ServerStreamName(), stream, what, why.empty() ? "" : ": ",
                 why.c_str());
}

// Once per thread, from the thread that mixes: realtime scheduling for it where the system grants
// it, directly (SCHED_FIFO, when permitted) or else through RTKit over D-Bus. A mix that comes late
// against the servers' own realtime threads, or behind a busy machine, is heard as a dropout.
void RaiseMixingThread();
