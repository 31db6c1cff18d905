// The event pump: once per frame, SDL's queue is read into the polled input as one batch of
// events. Presses are counted from events only, so a press shorter than a frame still counts
// once; which releases still read as held in the frame is the polled input's rule.
#include <SDL.h>

#include "key_table.h"
#include "platform/common/input_state.h"
#include "platform/platform.h"
#include "sdl_platform.h"

namespace {

int KeyOf(const SDL_KeyboardEvent& event) { return VirtualKeyOfScancode(event.keysym.scancode); }

int MouseButtonOf(Uint8 sdlButton) {
    struct ButtonCode {
        Uint8 sdlButton;
        int button;
    };
    static constexpr ButtonCode BUTTONS[] = {{SDL_BUTTON_LEFT, MOUSE_LEFT}, {SDL_BUTTON_RIGHT, MOUSE_RIGHT}};
    for (const ButtonCode& b : BUTTONS)
        if (b.sdlButton == sdlButton) return b.button;
    return 0;
}

// Events after which the window's pixels may be gone or stale.
bool UncoversWindow(Uint8 windowEvent) {
    static constexpr Uint8 UNCOVERING[] = {SDL_WINDOWEVENT_EXPOSED, SDL_WINDOWEVENT_RESTORED, SDL_WINDOWEVENT_SHOWN,
                                           SDL_WINDOWEVENT_FOCUS_GAINED, SDL_WINDOWEVENT_SIZE_CHANGED};
    for (const Uint8 e : UNCOVERING)
        if (e == windowEvent) return true;
    return false;
}

void HandleWindowEvent(const SDL_WindowEvent& event) {
    if (event.event == SDL_WINDOWEVENT_CLOSE) InputCloseRequested();
    if (UncoversWindow(event.event)) MarkWindowExposed();
}

void HandleEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_KEYDOWN:
            if (!event.key.repeat && KeyOf(event.key) != NO_VIRTUAL_KEY)
                InputKeyPressed(KeyOf(event.key), PrintedLetter(event.key.keysym.sym, KeyOf(event.key)));
            break;
        case SDL_KEYUP:
            if (KeyOf(event.key) != NO_VIRTUAL_KEY) InputKeyReleased(KeyOf(event.key));
            break;
        case SDL_MOUSEMOTION:
            InputMouseMoved(event.motion.x, event.motion.y);
            break;
        case SDL_MOUSEBUTTONDOWN:
            InputMouseMoved(event.button.x, event.button.y);
            if (MouseButtonOf(event.button.button) != 0) InputMousePressed(MouseButtonOf(event.button.button));
            break;
        case SDL_WINDOWEVENT:
            HandleWindowEvent(event.window);
            break;
        case SDL_QUIT:  // SIGINT or SIGTERM: asks like the close box
            InputCloseRequested();
            break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            MarkWindowExposed();
            break;
        default:
            break;
    }
}

// What still passes after a dialog: releases, so no key stays held, and the pointer position.
void HandleEventAfterDialog(const SDL_Event& event) {
    switch (event.type) {
        case SDL_KEYUP:
            if (KeyOf(event.key) != NO_VIRTUAL_KEY) InputKeyReleased(KeyOf(event.key));
            break;
        case SDL_MOUSEMOTION:
            InputMouseMoved(event.motion.x, event.motion.y);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            InputMouseMoved(event.button.x, event.button.y);
            break;
        default:
            break;
    }
}

// The modifiers as SDL holds them now: it reads the keyboard afresh when the window gets the
// focus back, while the key events during a dialog went to the dialog.
void TakeHeldModifiers() {
    static constexpr SDL_Scancode MODIFIERS[] = {SDL_SCANCODE_LSHIFT, SDL_SCANCODE_RSHIFT, SDL_SCANCODE_LCTRL,
                                                 SDL_SCANCODE_RCTRL,  SDL_SCANCODE_LALT,   SDL_SCANCODE_RALT};
    const Uint8* held = SDL_GetKeyboardState(nullptr);
    for (const SDL_Scancode scancode : MODIFIERS)
        InputModifierHeld(VirtualKeyOfScancode(scancode), held[scancode] != 0);
}

}  // namespace

void PumpWindowEvents() {
    InputStartEvents();
    SDL_Event event;
    while (SDL_PollEvent(&event)) HandleEvent(event);
}

// The releases made while a dialog was open take effect at once, and a modifier still held
// reads as held.
void DropQueuedInput() {
    InputStartEvents();
    SDL_PumpEvents();
    constexpr int BATCH = 64;
    SDL_Event events[BATCH];
    int count;
    while ((count = SDL_PeepEvents(events, BATCH, SDL_GETEVENT, SDL_KEYDOWN, SDL_MOUSEWHEEL)) > 0)
        for (int i = 0; i < count; ++i) HandleEventAfterDialog(events[i]);
    TakeHeldModifiers();
    InputStartEvents();
}
