// What the pieces of the SDL platform share among themselves (window, event pump, dialogs, audio device).
#pragma once

#include <string>

#include <SDL.h>

SDL_Window* ProgramWindow();  // null until OpenGraphicsWindow has opened it
void MarkWindowExposed();     // the next Flip presents even when the frame is unchanged
void CloseProgramWindow();    // destroys the window and what presents into it
// X11 id of the window (0 when SDL does not run on X11), so a dialog can stay above it.
unsigned long ProgramWindowX11Id();
// Waits until the X server has handled every request and queued its events (no-op elsewhere).
void SyncWithDisplay();

// Sleeps what SleepMillis owes and, when paced, on to the frame's due time, in one sleep.
void SleepBeforeShow(bool paced);

// The folder that holds the running executable, without a final "/" ("/" itself at the root);
// "" when the executable cannot be found.
std::string ExecutableFolder();

void PumpWindowEvents();  // SDL's queue into the polled input, once per frame
// After a modal dialog: what was typed or clicked meanwhile is dropped; releases and the
// pointer position still pass, so no key stays held and the mouse is where it is.
void DropQueuedInput();
