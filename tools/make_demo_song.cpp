// Writes the demo song into a program folder as tunes/Temp.png, the song the program starts
// with, through the program's own song saving. A tunes/Temp.png that is already there is left
// alone: it may be the user's work.
//
// Usage: make_demo_song --if-missing <program_dir>
#include <cstdio>
#include <cstring>

#include "demo_song.h"

int main(int argc, char** argv) {
    if (argc != 3 || std::strcmp(argv[1], "--if-missing") != 0) {
        std::fprintf(stderr, "usage: make_demo_song --if-missing <program_dir>\n");
        return 2;
    }
    const std::string fault = ComposeDemoSong();
    if (!fault.empty()) {
        std::fprintf(stderr, "make_demo_song: unreadable cell in %s\n", fault.c_str());
        return 1;
    }
    switch (WriteDemoSongIfMissing(argv[2])) {
        case DemoSongResult::WRITTEN:
            std::printf("make_demo_song: wrote the demo song into %s/tunes\n", argv[2]);
            return 0;
        case DemoSongResult::KEPT:
            return 0;
        case DemoSongResult::FAILED:
            break;
    }
    std::fprintf(stderr, "make_demo_song: cannot write %s/tunes/%s.png\n", argv[2], DEMO_SONG_NAME);
    return 1;
}
