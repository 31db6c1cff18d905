// The cost of a frame of the editor: recording and rasterizing a full screen, and recording and
// comparing a frame that did not change (the common case at rest, where nothing is rasterized).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/common/canvas.h"
#include "platform/headless/headless.h"

namespace {

constexpr int ICON_SIZE = 32;
constexpr int ICON_FRAMES = 20;

// An icon strip of opaque shapes on transparent ground, like the one the program loads.
std::shared_ptr<TImage> MakeIconStrip() {
    auto pixels = TPixmap::Create(ICON_SIZE * ICON_FRAMES, ICON_SIZE, TPixmap::FORMAT_RGBA8888, 4);
    for (int y = 0; y < ICON_SIZE; ++y)
        for (int x = 0; x < ICON_SIZE * ICON_FRAMES; ++x) {
            const int cx = x % ICON_SIZE - 16, cy = y - 16;
            const bool inside = cx * cx + cy * cy < 14 * 14;
            TPixmap::WritePixel(pixels.get(), x, y, inside ? 0xFF000000u | (x * 7 << 16) | (y * 5 << 8) | 0x40 : 0);
        }
    auto image = std::make_shared<TImage>();
    image->frameWidth = ICON_SIZE;
    image->frameHeight = ICON_SIZE;
    image->frameCount = ICON_FRAMES;
    image->stripWidth = ICON_SIZE * ICON_FRAMES;
    image->pixels = pixels;
    return image;
}

const char* const CELL_TEXTS[] = {"C-3", "01", "D#4", "1F", "--", "G-5", "0A", "...", "A-4", "10"};

// About what the editor draws: the grid of 35 rows x 5 channels x 3 fields, its row bands, the
// panel's labels and boxes, the status bar and the icons.
void DrawEditorFrame(const TImage* icons, int variant) {
    Cls();
    SetBlend(BLEND_ALPHA);
    SetAlpha(1.0);
    // Row bands and field backgrounds: 200 rects.
    for (int i = 0; i < 200; ++i) {
        SetColor(20 + i % 40, 30, 60 + (i * 3) % 100);
        DrawRect(8 + (i % 5) * 150, 40 + (i / 5) * 14, 140, 13);
    }
    // Cell texts: 600 strings of 2 to 5 characters.
    for (int i = 0; i < 600; ++i) {
        SetColor(200, 200 - (i % 3) * 40, 120 + (i % 5) * 20);
        DrawString(CELL_TEXTS[(i + variant) % 10], 10 + (i % 15) * 50.0, 40 + (i / 15) * 14.0);
    }
    // Translucent hover boxes over the panel's labels.
    for (int i = 0; i < 15; ++i) {
        SetColor(0, 0, 0);
        SetAlpha(0.25);
        DrawRect(8 + (i % 5) * 150, 520 + (i / 5) * 24, 140, 20);
        SetAlpha(1.0);
    }
    SetColor(255, 255, 255);
    for (int frame = 0; frame < 6; ++frame) DrawImageFrame(icons, 240 + frame * 40, 560, frame);
    DrawString("Editing pattern 0", 8, 584);
}

struct Bench {
    Bench() {
        HeadlessReset();
        OpenGraphicsWindow(SCREEN_WIDTH, SCREEN_HEIGHT, 0, 60, 0);
        icons = MakeIconStrip();
    }
    std::shared_ptr<TImage> icons;
    std::vector<uint32_t> pixels = std::vector<uint32_t>(static_cast<size_t>(SCREEN_WIDTH) * SCREEN_HEIGHT);
};

void BM_RecordAndRasterizeEditorFrame(benchmark::State& state) {
    Bench bench;
    int variant = 0;
    for (auto _ : state) {
        DrawEditorFrame(bench.icons.get(), variant++);
        CanvasRasterize(bench.pixels.data(), SCREEN_WIDTH);
        benchmark::DoNotOptimize(bench.pixels.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RecordAndRasterizeEditorFrame)->Unit(benchmark::kMicrosecond);

void BM_RecordAndCompareUnchangedFrame(benchmark::State& state) {
    Bench bench;
    DrawEditorFrame(bench.icons.get(), 0);
    CanvasMarkShown();
    for (auto _ : state) {
        DrawEditorFrame(bench.icons.get(), 0);
        bool changed = CanvasFrameChanged();
        benchmark::DoNotOptimize(changed);
    }
}
BENCHMARK(BM_RecordAndCompareUnchangedFrame)->Unit(benchmark::kMicrosecond);

void BM_CompareUnchangedFrame(benchmark::State& state) {
    Bench bench;
    DrawEditorFrame(bench.icons.get(), 0);
    CanvasMarkShown();
    DrawEditorFrame(bench.icons.get(), 0);
    for (auto _ : state) {
        bool changed = CanvasFrameChanged();
        benchmark::DoNotOptimize(changed);
    }
}
BENCHMARK(BM_CompareUnchangedFrame)->Unit(benchmark::kMicrosecond);

// What Flip spends when it remembers a frame as shown; at rest the frame is unchanged and Flip
// keeps the one it has instead.
void BM_RememberShownFrame(benchmark::State& state) {
    Bench bench;
    DrawEditorFrame(bench.icons.get(), 0);
    for (auto _ : state) {
        CanvasMarkShown();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RememberShownFrame)->Unit(benchmark::kMicrosecond);

void BM_RasterizeEditorFrame(benchmark::State& state) {
    Bench bench;
    DrawEditorFrame(bench.icons.get(), 0);
    for (auto _ : state) {
        CanvasRasterize(bench.pixels.data(), SCREEN_WIDTH);
        benchmark::DoNotOptimize(bench.pixels.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RasterizeEditorFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
