/*
 * Entry point that hands control to RunProgram and returns its result as the process exit code.
 */
#include "program.h"

int main() { return RunProgram(); }
