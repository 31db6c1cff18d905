#include "program.h"

#include <cassert>

#include "commands.h"
#include "controls.h"
#include "debug_log.h"
#include "frame_end.h"
#include "instruments.h"
#include "keyboard.h"
#include "panel.h"
#include "pattern_grid.h"
#include "sequencer.h"
#include "settings.h"
#include "song_image.h"
#include "state.h"
#include "transport.h"

namespace {

constexpr const char* PROGRAM_TITLE = "Ostinade";
constexpr int WINDOW_DEPTH_DESKTOP = 0;
constexpr int WINDOW_HERTZ = 60;
constexpr const char* ICON_STRIP_PATH = "system/icons.png";
constexpr int DEFAULT_IMAGE_FLAGS = -1;
constexpr int DRUM_KITS = 4, LEADS = 3, ACCOMPANIMENTS = 3, BASSES = 4;

bool ProgramEntered = false;
bool MainEntered = false;

// A start song that is there but cannot be read would be replaced by the first Save without a
// question, so the editor starts unnamed and Save asks for a name. A start song not there yet
// keeps its name: saving creates it.
void LoadStartSong() {
    LoadSong(TuneName);
    if (!LastLoadSucceeded && PathExists(SongPath(TuneName))) TuneName = UNNAMED_SONG;
}

}  // namespace

// Start-up begins from every item's start value, whatever ran before; the song array, the
// sample bank and the per-channel tables are created there, before the first step reads them.
void StartUp() {
    ResetProgramState();
    ApplicationTitle = PROGRAM_TITLE;
    SelectRenderer(Direct3D9Renderer(), RENDERER_BACK_BUFFER);
    StartTime = ClockMillis();
    ReadSettingsPass1();
    OpenGraphicsWindow(SCREEN_WIDTH, SCREEN_HEIGHT, WINDOW_DEPTH_DESKTOP, WINDOW_HERTZ, 0);
    SetBlend(BLEND_ALPHA);
    IconImage = TImage::LoadAnim(ICON_STRIP_PATH, ICON_SIZE, ICON_SIZE, 0, ICON_FRAMES, DEFAULT_IMAGE_FLAGS);
    NextRowTime = ClockMillis();
    LoadStartSong();
    LoadInstruments(DRUM_KITS, LEADS, ACCOMPANIMENTS, BASSES);
    ReadSettingsPass2();
}

int RunFrame() {
    Cls();
    DrawPatternGrid();
    HandleEditKeys();
    DrawPanels();
    HandleFileCommands();
    HandleClipboardKeys();
    if (PlayerState > STATE_EDITING) PlayerTick();
    if (PlayerState == STATE_EDITING) FadeChannels();
    HandleTransport();
    SampleMouse();
    ShowFrame();
    const int quit = HandleQuitKeys();
    assert(ProgramStateInRange());
    return quit;
}

void ShutDown() { CloseDebugLog(); }

int MainProgram() {
    if (MainEntered) return 0;
    MainEntered = true;
    StartUp();
    while (RunFrame() == 0) {}
    ShutDown();
    EndProgram();
}

int RunProgram() {
    if (ProgramEntered) return 0;
    ProgramEntered = true;
    EnterProgramFolder();
    return MainProgram();
}
