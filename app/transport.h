// Play and stop: the sequencer or the edit-mode fade, the play keys and the two play icons.
#pragma once

#include "platform/platform.h"

void FadeChannels();     // edit-mode fade of the sounding channels
void HandleTransport();  // the play and stop keys, then the play-pattern and play-song icons
// Space or F5, whatever the modifiers.
bool IsTransportPress(const TKeyPress& press);
void StartPatternPlay();
void StartSongPlay();
void StopPlayback();      // stops; after song play the song's mutes are lifted
void StopKeepingMutes();  // stops every voice and returns to editing, the mutes kept as they are
