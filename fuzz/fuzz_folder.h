// What every fuzz target shares: a working folder of its own, so that the program's relative
// paths (tunes/, inst/, Ostinade.ini) land in a throwaway place, and writing an input there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Makes a fresh temporary folder with empty tunes/ and inst/ the working folder, once per
// process; it is removed when the process ends normally.
void EnterFuzzFolder();

// The start of every target: its own folder, then the platform and the program at their start.
void StartFuzzTarget();

// Replaces the file with exactly these bytes. Aborts when it cannot, since every later check
// would then test the wrong file.
void WriteInputFile(const std::string& path, const uint8_t* data, size_t size);
