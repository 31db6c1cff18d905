// The program window and the three ways a frame reaches it: the window's own surface (the
// default), SDL's software renderer and SDL's OpenGL renderer, the latter two through a
// streaming texture.
#include <SDL.h>
#include <SDL_syswm.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/common/canvas.h"
#include "platform/common/window_state.h"
#include "platform/platform.h"
#include "sdl_platform.h"

namespace {

struct PresentPath {
    TRenderer* (*backEnd)();
    const char* sdlDriver;  // SDL render driver; null presents through the window surface
    Uint32 windowFlags;
};

constexpr PresentPath PRESENT_PATHS[] = {
    {WindowSurfaceBackEnd, nullptr, 0},
    {SoftwareRendererBackEnd, "software", 0},
    {OpenGLRendererBackEnd, "opengl", SDL_WINDOW_OPENGL},
};
constexpr PresentPath WINDOW_SURFACE_PATH = PRESENT_PATHS[0];

constexpr int EXIT_NO_WINDOW = 1;

struct ProgramWindowState {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;  // null: the window surface
    SDL_Texture* texture = nullptr;
    std::vector<uint32_t> staging;  // for surfaces that cannot take the canvas words directly
    SDL_Surface* stagingSurface = nullptr;
    bool exposed = false;
};

ProgramWindowState TheWindow;

const PresentPath& PathOf(const TRenderer* renderer) {
    for (const PresentPath& path : PRESENT_PATHS)
        if (renderer && path.backEnd() == renderer) return path;
    return WINDOW_SURFACE_PATH;
}

// Drivers that show nothing on a screen: used when asked for by name (SDL_VIDEODRIVER=dummy for
// a run without a display), never as SDL's own way out when no display can be reached.
constexpr const char* INVISIBLE_VIDEO_DRIVERS[] = {"offscreen", "dummy", "evdev"};

bool InvisibleDriverChosenBySdl() {
    if (SDL_GetHint(SDL_HINT_VIDEODRIVER)) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    for (const char* invisible : INVISIBLE_VIDEO_DRIVERS)
        if (driver && std::strcmp(driver, invisible) == 0) return true;
    return false;
}

bool StartVideo() {
    if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
    // Without this SDL may present the window surface through OpenGL, and die where there is none.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // The close box is a request to the program, reported once; it decides whether to quit.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    // An editor window like any other: the screen saver may start, a compositor stays on.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return false;
    if (!InvisibleDriverChosenBySdl()) return true;
    SDL_SetError("no display to open it on");
    return false;
}

[[noreturn]] void FailWithoutWindow() {
    std::fprintf(stderr, "%s: cannot open the window: %s\n", ApplicationTitle.c_str(), SDL_GetError());
    std::exit(EXIT_NO_WINDOW);
}

int RenderDriverIndex(const char* name) {
    for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
        SDL_RendererInfo info;
        if (SDL_GetRenderDriverInfo(i, &info) == 0 && std::strcmp(info.name, name) == 0) return i;
    }
    return -1;
}

void DestroyRenderer() {
    if (TheWindow.texture) SDL_DestroyTexture(TheWindow.texture);
    if (TheWindow.renderer) SDL_DestroyRenderer(TheWindow.renderer);
    TheWindow.texture = nullptr;
    TheWindow.renderer = nullptr;
}

void StartRenderer(const char* sdlDriver) {
    const int index = RenderDriverIndex(sdlDriver);
    if (index < 0) return;
    TheWindow.renderer = SDL_CreateRenderer(TheWindow.window, index, 0);  // no vsync: Flip paces itself
    if (!TheWindow.renderer) return;
    TheWindow.texture = SDL_CreateTexture(TheWindow.renderer, SDL_PIXELFORMAT_XRGB8888, SDL_TEXTUREACCESS_STREAMING,
                                          SCREEN_WIDTH, SCREEN_HEIGHT);
    if (!TheWindow.texture) DestroyRenderer();
}

SDL_Window* CreateHiddenWindow(int width, int height, Uint32 flags) {
    return SDL_CreateWindow(ApplicationTitle.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                            flags | SDL_WINDOW_HIDDEN);
}

// The canvas words go straight into a surface that stores 32-bit XRGB rows at least as large.
bool TakesCanvasWords(const SDL_Surface* surface) {
    return surface->format->format == SDL_PIXELFORMAT_XRGB8888 && surface->pitch % 4 == 0 &&
           surface->w >= SCREEN_WIDTH && surface->h >= SCREEN_HEIGHT;
}

SDL_Surface* StagingSurface() {
    if (!TheWindow.stagingSurface) {
        TheWindow.staging.assign(static_cast<size_t>(SCREEN_WIDTH) * SCREEN_HEIGHT, 0);
        TheWindow.stagingSurface = SDL_CreateRGBSurfaceWithFormatFrom(
            TheWindow.staging.data(), SCREEN_WIDTH, SCREEN_HEIGHT, 32, SCREEN_WIDTH * 4, SDL_PIXELFORMAT_XRGB8888);
    }
    return TheWindow.stagingSurface;
}

void PresentThroughSurface() {
    // Asked anew each time: SDL makes a new surface after the window changed size.
    SDL_Surface* surface = SDL_GetWindowSurface(TheWindow.window);
    if (!surface) return;
    if (TakesCanvasWords(surface)) {
        if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
        CanvasRasterize(static_cast<uint32_t*>(surface->pixels), surface->pitch / 4);
        if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    } else {
        SDL_Surface* staging = StagingSurface();
        if (!staging) return;
        CanvasRasterize(TheWindow.staging.data(), SCREEN_WIDTH);
        SDL_BlitSurface(staging, nullptr, surface, nullptr);  // converts to the window's format
    }
    SDL_UpdateWindowSurface(TheWindow.window);
}

void PresentThroughRenderer() {
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(TheWindow.texture, nullptr, &pixels, &pitch) != 0) return;
    CanvasRasterize(static_cast<uint32_t*>(pixels), pitch / 4);
    SDL_UnlockTexture(TheWindow.texture);
    const SDL_Rect canvas{0, 0, SCREEN_WIDTH, SCREEN_HEIGHT};
    SDL_RenderClear(TheWindow.renderer);
    SDL_RenderCopy(TheWindow.renderer, TheWindow.texture, nullptr, &canvas);
    SDL_RenderPresent(TheWindow.renderer);
}

void Present() {
    if (TheWindow.renderer)
        PresentThroughRenderer();
    else
        PresentThroughSurface();
}

}  // namespace

// depth is ignored: the program always asks for a window on the desktop. A second call keeps
// the window that is open.
int OpenGraphicsWindow(int width, int height, int /*depth*/, int hertz, int /*flags*/) {
    if (TheWindow.window) return 1;
    if (!StartVideo()) FailWithoutWindow();
    const PresentPath& path = PathOf(SelectedRenderer());
    TheWindow.window = CreateHiddenWindow(width, height, path.windowFlags);
    // A back end that cannot start leaves the window surface to present; the program is not told.
    if (!TheWindow.window && path.windowFlags != 0) TheWindow.window = CreateHiddenWindow(width, height, 0);
    if (!TheWindow.window) FailWithoutWindow();
    if (path.sdlDriver) StartRenderer(path.sdlDriver);

    FramePacer& pacer = WindowPacer();
    pacer = FramePacer{};
    pacer.hertz = hertz;
    // Keys are read by position; no input method may swallow them.
    SDL_StopTextInput();
    SDL_ShowWindow(TheWindow.window);
    TheWindow.exposed = true;
    return 1;
}

// FLIP_PACED waits for the frame's due time; any other value shows the frame at once (after
// any sleep SleepMillis still owes).
void Flip(int sync) {
    SleepBeforeShow(sync == FLIP_PACED);
    const bool changed = CanvasFrameChanged();
    if (TheWindow.window && (changed || TheWindow.exposed)) {
        Present();
        TheWindow.exposed = false;
    }
    // An unchanged frame is the one already remembered: copying it again is work for nothing.
    if (changed) CanvasMarkShown();
    if (TheWindow.window) PumpWindowEvents();
}

SDL_Window* ProgramWindow() { return TheWindow.window; }

void MarkWindowExposed() { TheWindow.exposed = true; }

void CloseProgramWindow() {
    DestroyRenderer();
    if (TheWindow.stagingSurface) SDL_FreeSurface(TheWindow.stagingSurface);
    TheWindow.stagingSurface = nullptr;
    if (TheWindow.window) SDL_DestroyWindow(TheWindow.window);
    TheWindow.window = nullptr;
}

namespace {

bool X11Info(SDL_SysWMinfo& info) {
    if (!TheWindow.window) return false;
    SDL_VERSION(&info.version);
    return SDL_GetWindowWMInfo(TheWindow.window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11;
}

}  // namespace

unsigned long ProgramWindowX11Id() {
    SDL_SysWMinfo info;
    return X11Info(info) ? static_cast<unsigned long>(info.info.x11.window) : 0;
}

void SyncWithDisplay() {
    SDL_SysWMinfo info;
    if (X11Info(info)) XSync(info.info.x11.display, False);
}
