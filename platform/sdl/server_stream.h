// The desktop sound server's own playback streams: PipeWire's native one, and PulseAudio's (also
// served by PipeWire's PulseAudio service). Unlike SDL's devices they rest once everything has
// been silent for a while, so the program at rest takes no wake-ups at all, and they ask the
// server for exactly the latency a typed note needs. A note that wakes a resting stream is mixed
// the moment the server takes frames again, so it is heard no later than in a running stream.
#pragma once

#include "platform/common/audio_device.h"

// How long a stream keeps running after the last sound: longer than any rest in a song, so that a
// song's timing never depends on its output waking.
constexpr int ServerStreamRestAfterFrames = AudioRequestRate;  // one second
// From the mixer's frames to the speaker on PulseAudio: the stream's whole buffer.
constexpr int ServerStreamLatencyFrames = 2 * AudioRequestFrames;
// PulseAudio asks for more each time this much has played.
constexpr int ServerStreamRequestFrames = AudioRequestFrames / 2;

constexpr int ServerConnectTimeoutSeconds = 2;  // a server that does not answer by then is given up

// The name both servers list the program's stream under.
inline const char* ServerStreamName() { return ApplicationTitle.empty() ? "Ostinade" : ApplicationTitle.c_str(); }

extern const AudioDevice PipeWireStream;
extern const AudioDevice PulseAudioStream;
