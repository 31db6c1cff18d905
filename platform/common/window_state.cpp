// The back ends a window can open with, the one chosen for the next window, and Flip's pacing.
#include "window_state.h"

namespace {

TRenderer WindowSurface{"window surface"};
TRenderer SoftwareRendering{"software renderer"};
TRenderer OpenGLRendering{"opengl renderer"};

struct WindowState {
    TRenderer* selected = &WindowSurface;
    int selectedFlags = 0;
    FramePacer pacer;
};

WindowState Window;

}  // namespace

std::string ApplicationTitle;

TRenderer* WindowSurfaceBackEnd() { return &WindowSurface; }
TRenderer* SoftwareRendererBackEnd() { return &SoftwareRendering; }
TRenderer* OpenGLRendererBackEnd() { return &OpenGLRendering; }

// The program's names for the back ends.
TRenderer* Direct3D9Renderer() { return WindowSurfaceBackEnd(); }
TRenderer* Direct3D7Renderer() { return SoftwareRendererBackEnd(); }
TRenderer* OpenGLRenderer() { return OpenGLRendererBackEnd(); }

// A null back end keeps the default one.
void SelectRenderer(TRenderer* renderer, int defaultFlags) {
    Window.selected = renderer ? renderer : &WindowSurface;
    Window.selectedFlags = defaultFlags;
}

TRenderer* SelectedRenderer() { return Window.selected; }
int SelectedRendererFlags() { return Window.selectedFlags; }
FramePacer& WindowPacer() { return Window.pacer; }

void WindowStateReset() {
    Window = WindowState{};
    ApplicationTitle.clear();
}
