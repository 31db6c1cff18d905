// The memory that sound frames live in: every piece is its own, aligned, keeps what was written
// into it while others come and go, and pieces of every size, from a byte to several huge pages,
// can be taken and given back in any order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "platform/common/sample_memory.h"

namespace {

struct Piece {
    unsigned char* memory;
    std::size_t bytes;
    unsigned char mark;
};

Piece Take(std::size_t bytes, unsigned char mark) {
    auto* memory = static_cast<unsigned char*>(TakeSampleMemory(bytes));
    std::memset(memory, mark, bytes);
    return {memory, bytes, mark};
}

bool Intact(const Piece& piece) {
    return std::all_of(piece.memory, piece.memory + piece.bytes, [&](unsigned char b) { return b == piece.mark; });
}

TEST(SampleMemory, PiecesOfEverySizeStayApartAndKeepTheirContents) {
    const std::size_t sizes[] = {1, 63, 64, 4096, 100000, 352256, 524288, 524289, 1 << 20, 2 << 20, (5 << 20) + 3};
    std::mt19937 random(7);
    std::vector<Piece> pieces;
    for (int round = 0; round < 4; ++round) {
        for (std::size_t bytes : sizes)
            pieces.push_back(Take(bytes, static_cast<unsigned char>(pieces.size() % 251 + 1)));
        std::shuffle(pieces.begin(), pieces.end(), random);
        // Give back half, in no particular order, then check the rest.
        for (std::size_t i = 0; i < pieces.size() / 2; ++i) GiveSampleMemory(pieces[i].memory, pieces[i].bytes);
        pieces.erase(pieces.begin(), pieces.begin() + std::ptrdiff_t(pieces.size() / 2));
        for (const Piece& piece : pieces) ASSERT_TRUE(Intact(piece)) << piece.bytes;
    }
    std::sort(pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) { return a.memory < b.memory; });
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(pieces[i].memory) % alignof(std::max_align_t), 0u);
        if (i + 1 < pieces.size()) {
            EXPECT_LE(pieces[i].memory + pieces[i].bytes, pieces[i + 1].memory);
        }
    }
    for (const Piece& piece : pieces) GiveSampleMemory(piece.memory, piece.bytes);
}

// A bank loaded, dropped and loaded again, as a reset does, finds its memory every time.
TEST(SampleMemory, FramesComeAndGoAsSoundsDo) {
    for (int reload = 0; reload < 10; ++reload) {
        std::vector<SampleFrames> bank;
        for (int sound = 0; sound < 42; ++sound) bank.emplace_back(std::size_t(4000 + 2000 * sound), float(sound));
        for (int sound = 0; sound < 42; ++sound) {
            ASSERT_EQ(bank[std::size_t(sound)].front(), float(sound));
            ASSERT_EQ(bank[std::size_t(sound)].back(), float(sound));
        }
    }
    SampleFrames grown;
    for (int i = 0; i < 300000; ++i) grown.push_back(float(i));
    for (int i = 0; i < 300000; i += 997) ASSERT_EQ(grown[std::size_t(i)], float(i));
}

}  // namespace
