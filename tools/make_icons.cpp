// Draws the icon strip of the control panel: 20 frames of 32 x 32 pixels side by side, light
// pictograms on transparency so that they read over the dark blue panel. Frames 0..5 are the
// panel's buttons (Load, Save, Save As, play pattern, play song, New); 6..19 are loaded with the
// strip but never drawn, so they hold a faint dot each.
//
// Every shape is a signed distance function (negative inside, in pixels) sampled 4 x 4 times
// per pixel, which gives smooth edges; each finished icon gets a thin dark halo so that its
// outline stays clear on the lit hover box as well.
//
// Usage: make_icons <program_dir>/system/icons.png
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <vector>

#include "app/controls.h"
#include "platform/platform.h"

namespace {

constexpr int FRAME_SIZE = ICON_SIZE;
constexpr int FRAME_COUNT = ICON_FRAMES;
constexpr int SUPERSAMPLE = 4;  // samples per pixel along each axis
constexpr int PNG_LEVEL = 5;
constexpr float HALO_OPACITY = 0.6f;  // dark rim around each pictogram
constexpr float GAP = 1.3f;           // clear space cut around a shape that overlaps another
constexpr float PI = 3.14159265f;

struct Colour {
    float r, g, b;
};
// A light palette: each pictogram in one or two soft tones.
constexpr Colour PAPER{0.96f, 0.97f, 1.0f};
constexpr Colour PAPER_SHADE{0.72f, 0.76f, 0.88f};
constexpr Colour FOLDER_BACK{0.95f, 0.74f, 0.35f};
constexpr Colour FOLDER_FRONT{1.0f, 0.88f, 0.55f};
constexpr Colour DISK{0.62f, 0.74f, 1.0f};
constexpr Colour DISK_SHUTTER{0.86f, 0.9f, 0.98f};
constexpr Colour ARROW{0.62f, 1.0f, 0.66f};
constexpr Colour PLAY{0.56f, 0.96f, 0.6f};
constexpr Colour LOOP{0.78f, 0.9f, 1.0f};
constexpr Colour NOTE{1.0f, 0.9f, 0.5f};
constexpr Colour PENCIL{1.0f, 0.8f, 0.32f};
constexpr Colour PENCIL_TIP{0.98f, 0.9f, 0.76f};
constexpr Colour SPARKLE{1.0f, 0.92f, 0.4f};
constexpr Colour HALO{0.0f, 0.0f, 0.16f};
constexpr Colour PLACEHOLDER{0.75f, 0.8f, 0.95f};

struct Point {
    float x, y;
};

// ---- Shapes --------------------------------------------------------------------------------

using Shape = std::function<float(float x, float y)>;

float Length(float x, float y) { return std::sqrt(x * x + y * y); }

// Distance from p to the segment a-b.
float SegmentDistance(Point p, Point a, Point b) {
    const float abx = b.x - a.x, aby = b.y - a.y;
    const float apx = p.x - a.x, apy = p.y - a.y;
    const float along = std::clamp((apx * abx + apy * aby) / (abx * abx + aby * aby), 0.0f, 1.0f);
    return Length(apx - abx * along, apy - aby * along);
}

// An ellipse with radii rx and ry, turned by angle (radians); the distance is approximate
// away from the edge, which only the gaps around shapes notice.
Shape Ellipse(Point centre, float rx, float ry, float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    return [=](float x, float y) {
        const float u = ((x - centre.x) * c + (y - centre.y) * s) / rx;
        const float v = (-(x - centre.x) * s + (y - centre.y) * c) / ry;
        return (Length(u, v) - 1.0f) * std::min(rx, ry);
    };
}

Shape Circle(Point centre, float radius) {
    return [=](float x, float y) { return Length(x - centre.x, y - centre.y) - radius; };
}

// A rectangle from (left, top) to (right, bottom) with corners rounded by radius.
Shape RoundBox(float left, float top, float right, float bottom, float radius) {
    const float cx = (left + right) / 2, cy = (top + bottom) / 2;
    const float hx = (right - left) / 2 - radius, hy = (bottom - top) / 2 - radius;
    return [=](float x, float y) {
        const float qx = std::abs(x - cx) - hx, qy = std::abs(y - cy) - hy;
        return Length(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - radius;
    };
}

// A stroke of the given width with round ends.
Shape Line(Point a, Point b, float width) {
    return [=](float x, float y) { return SegmentDistance({x, y}, a, b) - width / 2; };
}

// A filled polygon (even-odd rule), corners rounded by radius (the outline grows by it).
Shape Polygon(std::vector<Point> points, float radius = 0.0f) {
    return [points = std::move(points), radius](float x, float y) {
        float nearest = 1e9f;
        bool inside = false;
        for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
            const Point a = points[j], b = points[i];
            nearest = std::min(nearest, SegmentDistance({x, y}, a, b));
            if ((a.y > y) != (b.y > y) && x < a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y)) inside = !inside;
        }
        return (inside ? -nearest : nearest) - radius;
    };
}

// A stroke along a circle from angle `from` to `to` (radians, clockwise on screen), round ends.
Shape Arc(Point centre, float radius, float from, float to, float width) {
    return [=](float x, float y) {
        float angle = std::atan2(y - centre.y, x - centre.x);
        while (angle < from) angle += 2 * PI;
        if (angle <= to) return std::abs(Length(x - centre.x, y - centre.y) - radius) - width / 2;
        const Point start{centre.x + radius * std::cos(from), centre.y + radius * std::sin(from)};
        const Point end{centre.x + radius * std::cos(to), centre.y + radius * std::sin(to)};
        return std::min(Length(x - start.x, y - start.y), Length(x - end.x, y - end.y)) - width / 2;
    };
}

Shape Union(std::initializer_list<Shape> shapes) {
    std::vector<Shape> parts(shapes);
    return [parts](float x, float y) {
        float d = 1e9f;
        for (const Shape& part : parts) d = std::min(d, part(x, y));
        return d;
    };
}

Shape Grow(Shape shape, float by) {
    return [=](float x, float y) { return shape(x, y) - by; };
}

// ---- Painting ------------------------------------------------------------------------------

// One 32 x 32 frame, premultiplied RGBA.
struct Frame {
    std::array<std::array<float, 4>, FRAME_SIZE * FRAME_SIZE> pixels{};
};

// Share of the pixel's samples that lie inside the shape.
float Coverage(const Shape& shape, int px, int py) {
    int inside = 0;
    for (int sy = 0; sy < SUPERSAMPLE; ++sy)
        for (int sx = 0; sx < SUPERSAMPLE; ++sx)
            if (shape(px + (sx + 0.5f) / SUPERSAMPLE, py + (sy + 0.5f) / SUPERSAMPLE) < 0.0f) ++inside;
    return float(inside) / (SUPERSAMPLE * SUPERSAMPLE);
}

void Fill(Frame& frame, const Shape& shape, Colour colour, float opacity = 1.0f) {
    for (int y = 0; y < FRAME_SIZE; ++y)
        for (int x = 0; x < FRAME_SIZE; ++x) {
            const float a = Coverage(shape, x, y) * opacity;
            if (a == 0.0f) continue;
            auto& p = frame.pixels[y * FRAME_SIZE + x];
            p = {colour.r * a + p[0] * (1 - a), colour.g * a + p[1] * (1 - a), colour.b * a + p[2] * (1 - a),
                 a + p[3] * (1 - a)};
        }
}

// Makes the shape's area transparent again.
void Cut(Frame& frame, const Shape& shape) {
    for (int y = 0; y < FRAME_SIZE; ++y)
        for (int x = 0; x < FRAME_SIZE; ++x) {
            const float keep = 1.0f - Coverage(shape, x, y);
            for (float& component : frame.pixels[y * FRAME_SIZE + x]) component *= keep;
        }
}

// Draws a shape over what is there with a clear gap around it.
void FillApart(Frame& frame, const Shape& shape, Colour colour) {
    Cut(frame, Grow(shape, GAP));
    Fill(frame, shape, colour);
}

// Puts a dark rim one pixel wide under the pictogram.
void AddHalo(Frame& frame) {
    Frame halo;
    for (int y = 0; y < FRAME_SIZE; ++y)
        for (int x = 0; x < FRAME_SIZE; ++x) {
            float reach = 0.0f;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= FRAME_SIZE || ny >= FRAME_SIZE) continue;
                    const float weight = (dx != 0 && dy != 0) ? 0.7f : 1.0f;
                    reach = std::max(reach, frame.pixels[ny * FRAME_SIZE + nx][3] * weight);
                }
            const float a = reach * HALO_OPACITY;
            halo.pixels[y * FRAME_SIZE + x] = {HALO.r * a, HALO.g * a, HALO.b * a, a};
        }
    for (int i = 0; i < FRAME_SIZE * FRAME_SIZE; ++i) {
        auto& p = frame.pixels[i];
        const auto& h = halo.pixels[i];
        const float under = 1.0f - p[3];
        for (int c = 0; c < 4; ++c) p[c] += h[c] * under;
    }
}

// ---- The pictograms ------------------------------------------------------------------------

// An arrow along a-b with its head at b.
Shape Arrow(Point a, Point b, float shaftWidth, float headLength, float headWidth) {
    const float dx = b.x - a.x, dy = b.y - a.y, length = Length(dx, dy);
    const float ux = dx / length, uy = dy / length;
    const Point base{b.x - ux * headLength, b.y - uy * headLength};
    const Point left{base.x + uy * headWidth / 2, base.y - ux * headWidth / 2};
    const Point right{base.x - uy * headWidth / 2, base.y + ux * headWidth / 2};
    return Union({Line(a, {base.x + ux * 0.5f, base.y + uy * 0.5f}, shaftWidth), Polygon({left, b, right}, 0.5f)});
}

// A floppy disk with its top-left corner at (x, y), `size` pixels square.
void Floppy(Frame& frame, float x, float y, float size) {
    const float s = size / 24.0f;  // drawn on a 24-pixel design
    auto at = [&](float u, float v) { return Point{x + u * s, y + v * s}; };
    Fill(frame, Polygon({at(0, 0), at(19, 0), at(24, 5), at(24, 24), at(0, 24)}, 1.5f * s), DISK);
    Cut(frame, RoundBox(at(5, -1).x, at(5, -1).y, at(18, 8).x, at(18, 8).y, 0.8f * s));
    Fill(frame, RoundBox(at(6, 0).x, at(6, 0).y, at(17, 7.5f).x, at(17, 7.5f).y, 0.8f * s), DISK_SHUTTER);
    Cut(frame, RoundBox(at(12.5f, 1.5f).x, at(12.5f, 1.5f).y, at(15.5f, 6).x, at(15.5f, 6).y, 0.5f * s));
    Cut(frame, RoundBox(at(3.5f, 12).x, at(3.5f, 12).y, at(20.5f, 25).x, at(20.5f, 25).y, 1.2f * s));
    Fill(frame, RoundBox(at(4.5f, 13).x, at(4.5f, 13).y, at(19.5f, 24.5f).x, at(19.5f, 24.5f).y, 1.0f * s), PAPER);
    for (float v : {16.5f, 20.5f}) Fill(frame, Line(at(7.5f, v), at(16.5f, v), 1.1f), DISK);
}

// A right-pointing play triangle centred on (cx, cy).
Shape PlayTriangle(float cx, float cy, float height) {
    const float half = height / 2, depth = height * 0.87f;
    return Polygon({{cx - depth / 3, cy - half}, {cx + depth * 2 / 3, cy}, {cx - depth / 3, cy + half}}, 1.0f);
}

void DrawLoad(Frame& frame) {
    Fill(frame, Union({RoundBox(2, 7, 27, 28, 2), RoundBox(2, 4.5f, 12, 10, 1.8f)}), FOLDER_BACK);
    Cut(frame, RoundBox(4, 10.5f, 25, 14, 0.8f));
    Fill(frame, RoundBox(4.5f, 11, 24.5f, 14, 0.6f), PAPER);
    FillApart(frame, Polygon({{8, 15}, {30.5f, 15}, {26, 28}, {2, 28}}, 0.8f), FOLDER_FRONT);
    FillApart(frame, Arrow({19, 21.5f}, {19, 2}, 3.4f, 7.5f, 11.5f), ARROW);
}

void DrawSave(Frame& frame) { Floppy(frame, 4, 4, 24); }

void DrawSaveAs(Frame& frame) {
    Floppy(frame, 2, 2, 22);
    // A pencil across the lower right corner, writing towards the bottom left.
    const Point tip{15, 30}, back{30.5f, 14.5f};
    const float ux = (back.x - tip.x), uy = (back.y - tip.y), length = Length(ux, uy);
    const Point nib{tip.x + ux / length * 5.5f, tip.y + uy / length * 5.5f};
    const Shape body = Line(nib, back, 5.5f);
    const float px = -uy / length * 2.75f, py = ux / length * 2.75f;
    const Shape point = Polygon({{nib.x + px, nib.y + py}, tip, {nib.x - px, nib.y - py}}, 0.3f);
    Cut(frame, Grow(Union({body, point}), GAP));
    Fill(frame, body, PENCIL);
    Fill(frame, point, PENCIL_TIP);
    Fill(frame, Line({tip.x + ux / length * 0.8f, tip.y + uy / length * 0.8f}, tip, 1.6f), HALO);
    const Point ferrule{back.x - ux / length * 3.5f, back.y - uy / length * 3.5f};
    Cut(frame,
        Line({ferrule.x + px * 1.2f, ferrule.y + py * 1.2f}, {ferrule.x - px * 1.2f, ferrule.y - py * 1.2f}, 1.0f));
}

void DrawPlayPattern(Frame& frame) {
    // A loop arrow round the play triangle: nearly a full circle, its head at the top.
    const Point centre{16, 16};
    const float radius = 12.0f, from = -PI / 2 + 0.55f, to = from + 2 * PI - 1.25f;
    Fill(frame, Arc(centre, radius, from, to, 3.0f), LOOP);
    const Point end{centre.x + radius * std::cos(to), centre.y + radius * std::sin(to)};
    const float tx = -std::sin(to), ty = std::cos(to);  // direction of travel at the end
    const float nx = std::cos(to), ny = std::sin(to);   // outward from the centre
    const Point headTip{end.x + tx * 6.5f, end.y + ty * 6.5f};
    Fill(frame, Polygon({{end.x + nx * 5, end.y + ny * 5}, headTip, {end.x - nx * 5, end.y - ny * 5}}, 0.4f), LOOP);
    Fill(frame, PlayTriangle(16.5f, 16, 11), PLAY);
}

void DrawPlaySong(Frame& frame) {
    Fill(frame, PlayTriangle(10, 15, 19), PLAY);
    // Two beamed eighth notes to the right of the triangle.
    const float tilt = -0.4f;
    const Shape notes = Union({
        Ellipse({17.6f, 26.2f}, 3.3f, 2.4f, tilt),
        Ellipse({25.1f, 24.2f}, 3.3f, 2.4f, tilt),
        Line({20.1f, 25.6f}, {20.1f, 8.0f}, 1.8f),
        Line({27.6f, 23.6f}, {27.6f, 6.0f}, 1.8f),
        Polygon({{19.3f, 7.0f}, {28.4f, 4.6f}, {28.4f, 8.4f}, {19.3f, 10.8f}}, 0.2f),
    });
    FillApart(frame, notes, NOTE);
}

// A four-pointed sparkle centred on (cx, cy).
Shape Sparkle(float cx, float cy, float reach, float waist) {
    return Polygon({{cx, cy - reach},
                    {cx + waist, cy - waist},
                    {cx + reach, cy},
                    {cx + waist, cy + waist},
                    {cx, cy + reach},
                    {cx - waist, cy + waist},
                    {cx - reach, cy},
                    {cx - waist, cy - waist}},
                   0.3f);
}

void DrawNew(Frame& frame) {
    Fill(frame, Polygon({{6, 3}, {19, 3}, {26, 10}, {26, 29}, {6, 29}}, 1.0f), PAPER);
    Cut(frame, Polygon({{19, 1.5f}, {27.5f, 10}, {19, 10}}));
    Fill(frame, Polygon({{19.5f, 3.5f}, {25.5f, 9.5f}, {19.5f, 9.5f}}, 0.6f), PAPER_SHADE);
    FillApart(frame, Sparkle(24.5f, 23.5f, 7.0f, 1.6f), SPARKLE);
}

void DrawPlaceholder(Frame& frame) { Fill(frame, Circle({16, 16}, 1.5f), PLACEHOLDER, 0.35f); }

using IconDrawer = void (*)(Frame&);
constexpr std::array<IconDrawer, 6> BUTTON_ICONS = {
    DrawLoad,         // 0
    DrawSave,         // 1
    DrawSaveAs,       // 2
    DrawPlayPattern,  // 3
    DrawPlaySong,     // 4
    DrawNew,          // 5
};

uint32_t ToArgb(const std::array<float, 4>& p) {
    auto byte = [](float v) { return uint32_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    const float a = p[3];
    if (a <= 0.0f) return 0;
    return byte(a) << 24 | byte(p[0] / a) << 16 | byte(p[1] / a) << 8 | byte(p[2] / a);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_icons <program_dir>/system/icons.png\n");
        return 2;
    }
    auto strip = TPixmap::Create(FRAME_SIZE * FRAME_COUNT, FRAME_SIZE, TPixmap::FORMAT_RGBA8888, 4);
    for (int index = 0; index < FRAME_COUNT; ++index) {
        Frame frame;
        if (index < int(BUTTON_ICONS.size())) {
            BUTTON_ICONS[index](frame);
            AddHalo(frame);
        } else {
            DrawPlaceholder(frame);
        }
        for (int y = 0; y < FRAME_SIZE; ++y)
            for (int x = 0; x < FRAME_SIZE; ++x)
                TPixmap::WritePixel(strip.get(), index * FRAME_SIZE + x, y, ToArgb(frame.pixels[y * FRAME_SIZE + x]));
    }
    const std::filesystem::path target(argv[1]);
    std::error_code ignored;
    if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ignored);
    if (!WritePngPixmap(strip.get(), target.string(), PNG_LEVEL)) {
        std::fprintf(stderr, "make_icons: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
