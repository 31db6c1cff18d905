// One cell of one channel turned into sound: notes, volume column, envelope step, pitch effects.
#pragma once

// Envelope levels and volumes of a channel's voice.
constexpr float DRUM_LEVEL = 4.0f;            // level after a drum note: the highest an envelope starts at
constexpr float SCALING_THRESHOLD = 1.0f;     // a level below it scales the voice's volume
constexpr float LOUDEST_VOICE_VOLUME = 1.0f;  // the loudest volume a voice is set to

int PlayRow(int channel, int note, int volume, int effect, int value);  // returns 0
