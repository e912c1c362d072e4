// The finder's main block.
#pragma once

// Initialises the application and creates the windows in their order.
void StartUp();
// The start-up, then the message loop until the main window closes.
int ProgramMain();
