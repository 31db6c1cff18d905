// Immediate-mode screen controls. They keep nothing between frames: every caller draws them anew
// in paint order and acts on the result at once.
#include "controls.h"

#include "platform/platform.h"
#include "state.h"

namespace {

struct BoxLook {
    int red, green, blue;
    double opacity;
};
constexpr BoxLook IDLE_BOX = {0, 0, 0, 0.25};      // dims what lies under it
constexpr BoxLook LIT_BOX = {255, 255, 255, 0.5};  // lights what lies under the mouse
constexpr double OPAQUE = 1.0;

constexpr int ICON_BOX_SIZE = ICON_SIZE + 2;  // one pixel of box around the icon on every side
constexpr int WHITE = 255;

void SetLook(const BoxLook& look) {
    SetColor(look.red, look.green, look.blue);
    SetAlpha(look.opacity);
}

}  // namespace

void DrawTextAligned(int x, int y, const std::string& text, double alignX, double alignY) {
    const double width = StringWidth(text);
    const double height = StringHeight(text);
    // Not rounded here: a centred text of odd width lands between pixels, and DrawString places it.
    DrawString(text, x - width * alignX / 2.0, y - height * alignY / 2.0);
}

// The inside is strict on every side; with even sizes the box's left column and top row do not
// count as inside while its right column and bottom row do.
int MouseInBox(int centreX, int centreY, int width, int height) {
    const int halfW = width / 2;
    const int halfH = height / 2;
    const int mouseX = GetMouseX();
    const int mouseY = GetMouseY();
    const bool inside =
        centreX - halfW < mouseX && mouseX < centreX + halfW && centreY - halfH < mouseY && mouseY < centreY + halfH;
    return inside ? 1 : 0;
}

int HoverBox(int centreX, int centreY, int width, int height) {
    int red, green, blue;
    CurrentColor(red, green, blue);
    const int inside = MouseInBox(centreX, centreY, width, height);
    SetLook(inside ? LIT_BOX : IDLE_BOX);
    DrawRect(centreX - width / 2, centreY - height / 2, width, height);
    // The caller's colour comes back; the opacity always returns to opaque, the only opacity
    // the rest of the screen draws with.
    SetColor(red, green, blue);
    SetAlpha(OPAQUE);
    return inside;
}

int IconButton(int x, int y, int frame) {
    SetColor(WHITE, WHITE, WHITE);
    SetAlpha(OPAQUE);
    const int over = HoverBox(x + ICON_SIZE / 2, y + ICON_SIZE / 2, ICON_BOX_SIZE, ICON_BOX_SIZE);
    if (over && LeftClick != 0) {
        LeftClick = 0;
        return 1;  // the icon blinks out for this one frame: only the lit box shows
    }
    // Without an icon strip the box alone stands for the button and still takes clicks.
    DrawImageFrame(IconImage.get(), x, y, frame);
    return 0;
}
