// The 2D drawing of both platforms. Drawing operations only record commands; Flip compares the
// frame's commands with those of the frame on screen and rasterizes only a changed frame. Each
// command carries the whole drawing state it needs, so the rasterizer keeps no state between
// commands and two frames are equal exactly when their command bytes and glyphs are equal. Texts
// are UTF-8: each character draws one glyph of the font, found through the font's unicode table.
#include "canvas.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "font8x16.h"
#include "platform/platform.h"
#include "utf8.h"

namespace {

constexpr int GLYPH_WIDTH = TEXT_CELL_WIDTH;
constexpr int GLYPH_HEIGHT = TEXT_CELL_HEIGHT;
constexpr int FULL = 255;
constexpr uint32_t BLACK = 0;
// Coordinates beyond this are off the canvas anyway; clamping keeps the integer arithmetic safe.
constexpr double COORDINATE_LIMIT = 1 << 24;

enum CommandKind : uint8_t { COMMAND_RECT = 1, COMMAND_TEXT = 2, COMMAND_IMAGE = 3 };

// No padding anywhere, so a frame's commands compare with memcmp.
struct DrawCommand {
    double x, y;            // top-left corner, not yet rounded
    double width, height;   // rect size (texts and images: unused, 0)
    double alpha;           // opacity 0..1 in force
    const TPixmap* pixmap;  // image: the strip the frame is cut from
    uint32_t textStart;     // text: glyphs in the frame's glyph pool
    uint32_t textLength;
    int32_t sourceX, sourceY;  // image: the frame's top-left corner in the strip
    int32_t frameWidth, frameHeight;
    uint8_t kind, red, green, blue;
    int32_t blended;  // 1 when alpha blending was on
};
// Equal bytes mean an equal frame; the reverse may fail only for -0.0 against 0.0, which at
// worst draws a frame again.
static_assert(sizeof(DrawCommand) == 5 * sizeof(double) + sizeof(void*) + 6 * sizeof(int32_t) + 4 + sizeof(int32_t),
              "commands must have no padding, so that they compare bytewise");

struct RecordedFrame {
    std::vector<DrawCommand> commands;
    std::vector<uint16_t> glyphs;  // the texts' glyphs, text after text
    // Keeps the strips of the frame's images alive, so that a pixmap's address cannot be reused
    // by another picture while a frame that names it is being compared.
    std::vector<std::shared_ptr<const TPixmap>> pixmaps;

    void Clear() {
        commands.clear();
        glyphs.clear();
        pixmaps.clear();
    }
    void CopyFrom(const RecordedFrame& other) {
        commands.assign(other.commands.begin(), other.commands.end());
        glyphs.assign(other.glyphs.begin(), other.glyphs.end());
        pixmaps.assign(other.pixmaps.begin(), other.pixmaps.end());
    }
};

struct DrawingState {
    int blend = 0;
    int red = FULL, green = FULL, blue = FULL;
    double alpha = 1.0;
};

struct Canvas {
    DrawingState state;
    RecordedFrame current;
    RecordedFrame shown;
    bool anyShown = false;
};

Canvas TheCanvas;

int ClampComponent(int value) { return std::clamp(value, 0, FULL); }

DrawCommand NewCommand(CommandKind kind, double x, double y) {
    DrawCommand command;
    std::memset(&command, 0, sizeof command);
    const DrawingState& state = TheCanvas.state;
    command.kind = kind;
    command.x = x;
    command.y = y;
    command.alpha = state.alpha;
    command.red = static_cast<uint8_t>(state.red);
    command.green = static_cast<uint8_t>(state.green);
    command.blue = static_cast<uint8_t>(state.blue);
    command.blended = state.blend == BLEND_ALPHA ? 1 : 0;
    return command;
}

// ---- Rasterizing --------------------------------------------------------------------------------

// Nearest whole pixel of a real coordinate, halves rounding up.
int PixelOf(double value) {
    if (std::isnan(value)) return 0;
    return static_cast<int>(std::floor(std::clamp(value, -COORDINATE_LIMIT, COORDINATE_LIMIT) + 0.5));
}

uint32_t PackRgb(int red, int green, int blue) {
    return (static_cast<uint32_t>(red) << 16) | (static_cast<uint32_t>(green) << 8) | static_cast<uint32_t>(blue);
}

int RoundToComponent(double value) { return static_cast<int>(std::floor(value + 0.5)); }

// How one command's colour lands on a pixel: opaque replacement, or blending through tables of
// round(source x alpha + destination x (1 - alpha)) for each destination value of each channel.
struct Paint {
    bool opaque = true;
    bool invisible = false;
    uint32_t colour = 0;
    std::array<std::array<uint8_t, 256>, 3> blend;  // red, green, blue

    uint32_t Over(uint32_t destination) const {
        return (static_cast<uint32_t>(blend[0][(destination >> 16) & 0xFF]) << 16) |
               (static_cast<uint32_t>(blend[1][(destination >> 8) & 0xFF]) << 8) |
               static_cast<uint32_t>(blend[2][destination & 0xFF]);
    }
};

double OpacityOf(const DrawCommand& command) {
    if (!command.blended) return 1.0;
    if (std::isnan(command.alpha)) return 0.0;
    return std::clamp(command.alpha, 0.0, 1.0);
}

void PreparePaint(Paint& paint, int red, int green, int blue, double alpha) {
    paint.colour = PackRgb(red, green, blue);
    paint.opaque = alpha >= 1.0;
    paint.invisible = alpha <= 0.0;
    if (paint.opaque || paint.invisible) return;
    const int source[3] = {red, green, blue};
    for (int channel = 0; channel < 3; ++channel) {
        const double lit = source[channel] * alpha;
        for (int destination = 0; destination < 256; ++destination)
            paint.blend[channel][destination] =
                static_cast<uint8_t>(ClampComponent(RoundToComponent(lit + destination * (1.0 - alpha))));
    }
}

struct Target {
    uint32_t* pixels;
    int pitch;
    uint32_t* Row(int y) const { return pixels + static_cast<ptrdiff_t>(y) * pitch; }
};

void RasterizeRect(const Target& target, const DrawCommand& command, Paint& paint) {
    int left = PixelOf(command.x), right = PixelOf(command.x + command.width);
    int top = PixelOf(command.y), bottom = PixelOf(command.y + command.height);
    if (right < left) std::swap(left, right);
    if (bottom < top) std::swap(top, bottom);
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, SCREEN_WIDTH);
    bottom = std::min(bottom, SCREEN_HEIGHT);
    if (left >= right || top >= bottom) return;
    PreparePaint(paint, command.red, command.green, command.blue, OpacityOf(command));
    if (paint.invisible) return;
    for (int y = top; y < bottom; ++y) {
        uint32_t* row = target.Row(y);
        if (paint.opaque) {
            std::fill(row + left, row + right, paint.colour);
        } else {
            for (int x = left; x < right; ++x) row[x] = paint.Over(row[x]);
        }
    }
}

void RasterizeGlyph(const Target& target, uint16_t glyphIndex, int left, int top, const Paint& paint) {
    if (left >= SCREEN_WIDTH || left + GLYPH_WIDTH <= 0) return;
    const int firstRow = std::max(0, -top), endRow = std::min(GLYPH_HEIGHT, SCREEN_HEIGHT - top);
    // Columns outside the canvas are masked off the glyph's bits.
    unsigned columnMask = 0xFF;
    if (left < 0) columnMask &= 0xFFu >> -left;
    if (left + GLYPH_WIDTH > SCREEN_WIDTH) columnMask &= (0xFFu << (left + GLYPH_WIDTH - SCREEN_WIDTH)) & 0xFF;
    const unsigned char* glyph = FontGlyphs[glyphIndex];
    for (int row = firstRow; row < endRow; ++row) {
        unsigned bits = glyph[row] & columnMask;
        if (!bits) continue;
        uint32_t* pixel = target.Row(top + row) + left;
        for (int column = 0; bits; ++column, bits = (bits << 1) & 0xFF) {
            if (!(bits & 0x80)) continue;
            pixel[column] = paint.opaque ? paint.colour : paint.Over(pixel[column]);
        }
    }
}

void RasterizeText(const Target& target, const DrawCommand& command, const std::vector<uint16_t>& glyphs,
                   Paint& paint) {
    const int top = PixelOf(command.y);
    if (top >= SCREEN_HEIGHT || top + GLYPH_HEIGHT <= 0) return;
    const int left = PixelOf(command.x);
    PreparePaint(paint, command.red, command.green, command.blue, OpacityOf(command));
    if (paint.invisible) return;
    const uint16_t* text = glyphs.data() + command.textStart;
    for (uint32_t i = 0; i < command.textLength; ++i) {
        const long long glyphLeft = left + static_cast<long long>(i) * GLYPH_WIDTH;
        if (glyphLeft >= SCREEN_WIDTH) break;
        RasterizeGlyph(target, text[i], static_cast<int>(glyphLeft), top, paint);
    }
}

// Each strip pixel is tinted (round(component x tint / 255)) and laid over the canvas with its own
// alpha times the opacity. Without alpha blending the tinted pixels replace the canvas, except
// pixels that are fully transparent, which keeps masked shapes.
void RasterizeImage(const Target& target, const DrawCommand& command) {
    const int left = PixelOf(command.x), top = PixelOf(command.y);
    const int firstX = std::max(0, -left), endX = std::min(command.frameWidth, SCREEN_WIDTH - left);
    const int firstY = std::max(0, -top), endY = std::min(command.frameHeight, SCREEN_HEIGHT - top);
    if (firstX >= endX || firstY >= endY) return;
    const double opacity = OpacityOf(command);
    if (opacity <= 0.0) return;
    const TPixmap& strip = *command.pixmap;
    const int tint[3] = {command.red, command.green, command.blue};
    for (int y = firstY; y < endY; ++y) {
        const uint32_t* source =
            strip.pixels.data() + static_cast<size_t>(command.sourceY + y) * strip.width + command.sourceX;
        uint32_t* row = target.Row(top + y) + left;
        for (int x = firstX; x < endX; ++x) {
            const uint32_t argb = source[x];
            const int sourceAlpha = static_cast<int>(argb >> 24);
            if (sourceAlpha == 0) continue;
            int tinted[3];
            for (int channel = 0; channel < 3; ++channel) {
                const int component = static_cast<int>((argb >> (16 - 8 * channel)) & 0xFF);
                tinted[channel] =
                    tint[channel] == FULL ? component : RoundToComponent(component * tint[channel] / 255.0);
            }
            const double alpha = command.blended ? sourceAlpha / 255.0 * opacity : 1.0;
            if (alpha >= 1.0) {
                row[x] = PackRgb(tinted[0], tinted[1], tinted[2]);
                continue;
            }
            const uint32_t under = row[x];
            int mixed[3];
            for (int channel = 0; channel < 3; ++channel) {
                const int destination = static_cast<int>((under >> (16 - 8 * channel)) & 0xFF);
                mixed[channel] =
                    ClampComponent(RoundToComponent(tinted[channel] * alpha + destination * (1.0 - alpha)));
            }
            row[x] = PackRgb(mixed[0], mixed[1], mixed[2]);
        }
    }
}

// ---- Texts --------------------------------------------------------------------------------------

// Glyphs of the first 256 code points, looked up directly: nearly every character drawn is one.
constexpr uint32_t DIRECT_CODES = 256;
constexpr unsigned char ASCII_END = 0x80;
constexpr std::array<uint16_t, DIRECT_CODES> DIRECT_GLYPHS = [] {
    std::array<uint16_t, DIRECT_CODES> glyphs{};
    glyphs.fill(FONT_PLACEHOLDER_GLYPH);
    for (const FontCharacter& character : FontCharacters)
        if (character.code < DIRECT_CODES) glyphs[character.code] = character.glyph;
    return glyphs;
}();

uint16_t GlyphOf(uint32_t code) {
    if (code < DIRECT_CODES) return DIRECT_GLYPHS[code];
    const auto found = std::lower_bound(std::begin(FontCharacters), std::end(FontCharacters), code,
                                        [](const FontCharacter& character, uint32_t c) { return character.code < c; });
    return found != std::end(FontCharacters) && found->code == code ? found->glyph : FONT_PLACEHOLDER_GLYPH;
}

// Cells from the text's start up to the canvas's right edge; those beyond are never seen.
size_t VisibleCells(double x) {
    const long long left = PixelOf(x);
    if (left >= SCREEN_WIDTH) return 0;
    return static_cast<size_t>((SCREEN_WIDTH - left + GLYPH_WIDTH - 1) / GLYPH_WIDTH);
}

}  // namespace

// ---- Recording ------------------------------------------------------------------------------------

void SetBlend(int mode) { TheCanvas.state.blend = mode; }

void Cls() { TheCanvas.current.Clear(); }

void SetColor(int red, int green, int blue) {
    TheCanvas.state.red = ClampComponent(red);
    TheCanvas.state.green = ClampComponent(green);
    TheCanvas.state.blue = ClampComponent(blue);
}

void CurrentColor(int& red, int& green, int& blue) {
    red = TheCanvas.state.red;
    green = TheCanvas.state.green;
    blue = TheCanvas.state.blue;
}

void SetAlpha(double alpha) { TheCanvas.state.alpha = alpha; }

void DrawRect(double x, double y, double width, double height) {
    DrawCommand command = NewCommand(COMMAND_RECT, x, y);
    command.width = width;
    command.height = height;
    TheCanvas.current.commands.push_back(command);
}

// Only the characters that can show are decoded and kept, so a long text costs what fits.
void DrawString(const std::string& text, double x, double y) {
    RecordedFrame& frame = TheCanvas.current;
    const size_t start = frame.glyphs.size();
    const size_t cells = VisibleCells(x);
    size_t at = 0;
    for (size_t cell = 0; cell < cells && at < text.size(); ++cell) {
        const unsigned char byte = static_cast<unsigned char>(text[at]);
        if (byte < ASCII_END) {  // the program's own texts: no decoding needed
            frame.glyphs.push_back(DIRECT_GLYPHS[byte]);
            ++at;
            continue;
        }
        const Utf8Character character = DecodeUtf8(text, at);
        frame.glyphs.push_back(GlyphOf(character.code));
        at += character.length;
    }
    if (frame.glyphs.size() == start) return;
    DrawCommand command = NewCommand(COMMAND_TEXT, x, y);
    command.textStart = static_cast<uint32_t>(start);
    command.textLength = static_cast<uint32_t>(frame.glyphs.size() - start);
    frame.commands.push_back(command);
}

int StringWidth(const std::string& text) {
    const size_t characters = Utf8Length(text);
    return characters > static_cast<size_t>(INT_MAX / GLYPH_WIDTH) ? INT_MAX
                                                                   : GLYPH_WIDTH * static_cast<int>(characters);
}
int StringHeight(const std::string&) { return GLYPH_HEIGHT; }

void DrawImageFrame(const TImage* image, double x, double y, int frame) {
    if (!image || !image->pixels || frame < 0 || frame >= image->frameCount) return;
    const TPixmap& strip = *image->pixels;
    const int perRow = image->frameWidth > 0 ? image->stripWidth / image->frameWidth : 0;
    if (perRow <= 0 || image->frameHeight <= 0) return;
    const int sourceX = (frame % perRow) * image->frameWidth;
    const int sourceY = (frame / perRow) * image->frameHeight;
    if (sourceX + image->frameWidth > strip.width || sourceY + image->frameHeight > strip.height) return;
    DrawCommand command = NewCommand(COMMAND_IMAGE, x, y);
    command.pixmap = image->pixels.get();
    command.sourceX = sourceX;
    command.sourceY = sourceY;
    command.frameWidth = image->frameWidth;
    command.frameHeight = image->frameHeight;
    RecordedFrame& recorded = TheCanvas.current;
    recorded.commands.push_back(command);
    if (recorded.pixmaps.empty() || recorded.pixmaps.back() != image->pixels) recorded.pixmaps.push_back(image->pixels);
}

// ---- Presenting ------------------------------------------------------------------------------------

bool CanvasFrameChanged() {
    const RecordedFrame& now = TheCanvas.current;
    const RecordedFrame& shown = TheCanvas.shown;
    if (!TheCanvas.anyShown) return true;
    if (now.commands.size() != shown.commands.size() || now.glyphs != shown.glyphs) return true;
    return !now.commands.empty() &&
           std::memcmp(now.commands.data(), shown.commands.data(), now.commands.size() * sizeof(DrawCommand)) != 0;
}

void CanvasRasterize(uint32_t* pixels, int pitchWords) {
    if (!pixels) return;
    const Target target{pixels, pitchWords};
    for (int y = 0; y < SCREEN_HEIGHT; ++y) std::fill(target.Row(y), target.Row(y) + SCREEN_WIDTH, BLACK);
    static Paint paint;  // large tables, reused rather than rebuilt on the stack for every command
    const RecordedFrame& frame = TheCanvas.current;
    for (const DrawCommand& command : frame.commands) {
        switch (command.kind) {
            case COMMAND_RECT:
                RasterizeRect(target, command, paint);
                break;
            case COMMAND_TEXT:
                RasterizeText(target, command, frame.glyphs, paint);
                break;
            case COMMAND_IMAGE:
                RasterizeImage(target, command);
                break;
            default:
                break;
        }
    }
}

void CanvasMarkShown() {
    TheCanvas.shown.CopyFrom(TheCanvas.current);
    TheCanvas.anyShown = true;
}

void CanvasReset() {
    TheCanvas.state = DrawingState{};
    TheCanvas.current.Clear();
    TheCanvas.shown.Clear();
    TheCanvas.anyShown = false;
}
