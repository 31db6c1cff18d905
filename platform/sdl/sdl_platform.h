// What the pieces of the SDL platform share among themselves (window, event pump, dialogs, audio device).
#pragma once
