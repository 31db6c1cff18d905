// The sound output that each platform supplies to the shared audio layer, and what the layer
// offers back to it.
//
// Each platform (platform/sdl, platform/headless) describes its outputs as AudioDevices and
// defines TSound::Load by handing them to LoadSound: the first load is what opens the first
// output that opens, so the shared layer never names a platform's functions itself, and every
// program that loads a sound links the devices it needs.
#pragma once

#include <memory>
#include <span>
#include <string>

#include "platform/platform.h"

constexpr int AUDIO_REQUEST_RATE = 48000;  // Hz asked of the device: stereo float
constexpr int AUDIO_CHANNELS = 2;          // the mixer's frames: left and right, interleaved
constexpr int AUDIO_FRAME_BYTES = AUDIO_CHANNELS * int(sizeof(float));
constexpr int AUDIO_REQUEST_FRAMES = 256;  // frames per buffer asked for: about 5 ms, so a typed note sounds at once

struct AudioDevice {
    const char* name;  // as the standard error names it; none for a device a user never meets
    // Opens the output, not yet calling back. Says in report why not when false, and may say
    // what it opened (a driver, a latency) when true.
    bool (*open)(std::string& report);
    int (*rate)();    // the rate the device granted, Hz
    void (*start)();  // from now on the device calls AudioRender
    void (*lock)();   // keeps the callback out until unlock (it is never inside while locked)
    void (*unlock)();
    void (*close)();  // stops calling back, waits for a callback under way, releases the output
    // A sound was just started: an output that rests while all is silent starts calling again.
    void (*wake)();
};

// The shared part of TSound::Load: on the first call opens the first of the outputs that opens
// (none may), saying on the standard error which one and why each before it did not, then
// reads the file.
std::shared_ptr<TSound> LoadSound(const std::string& path, int flags, std::span<const AudioDevice* const> outputs);

// The device's callback: mixes frames of interleaved stereo float at the granted rate. False when
// no voice was playing, so that the frames are silence.
bool AudioRender(float* out, int frames);

// Voices that are playing a sound now, after every command sent so far has reached the mixer.
int AudioSoundingVoices();
// Silences and forgets every voice and every sound started, closes the device and stops the
// thread that makes the sounds' band-limited copies: the next load opens and starts them anew.
void AudioReset();
// Closes the device and stops the copy thread before the program ends; later calls are accepted
// and silent.
void AudioShutdown();

// The rate the open device granted (the request while none is open).
int AudioOutputRate();
