// The back ends a window can open with, the one chosen for the next window, and Flip's pacing.
#include "window_state.h"

namespace {

TRenderer Direct3D9{"direct3d9"};
TRenderer Direct3D7{"direct3d7"};
TRenderer OpenGL{"opengl"};

struct WindowState {
    TRenderer* selected = &Direct3D9;
    int selectedFlags = 0;
    FramePacer pacer;
};

WindowState Window;

}  // namespace

std::string ApplicationTitle;

TRenderer* Direct3D9Renderer() { return &Direct3D9; }
TRenderer* Direct3D7Renderer() { return &Direct3D7; }
TRenderer* OpenGLRenderer() { return &OpenGL; }

// A null back end keeps the default one.
void SelectRenderer(TRenderer* renderer, int defaultFlags) {
    Window.selected = renderer ? renderer : &Direct3D9;
    Window.selectedFlags = defaultFlags;
}

TRenderer* SelectedRenderer() { return Window.selected; }
int SelectedRendererFlags() { return Window.selectedFlags; }
FramePacer& WindowPacer() { return Window.pacer; }

void WindowStateReset() {
    Window = WindowState{};
    ApplicationTitle.clear();
}
