// One cell of one channel turned into sound: notes, volume column, envelope step, pitch effects.
#pragma once

int PlayRow(int channel, int note, int volume, int effect, int value);  // returns 0
