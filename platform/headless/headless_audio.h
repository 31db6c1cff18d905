// Supplied by the headless audio device: silences every voice and forgets every sound.
#pragma once

void HeadlessResetAudio();
