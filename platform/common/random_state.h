// The generator's state, reset by the headless platform between tests.
#pragma once

void RandomReset();  // back to the start state 4660
