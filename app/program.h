// The program's main body: start-up in its fixed order, the frame loop, shutdown.
#pragma once

int RunProgram();   // the entry; a second call returns 0 at once
int MainProgram();  // start-up, frame loop, shutdown; does not return on its first call

void StartUp();   // every start-up step up to the frame loop
int RunFrame();   // one pass of the frame loop; 1 when the program is to quit
void ShutDown();  // closes the debug log (the process end is left to the caller)
