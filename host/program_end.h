#pragma once

namespace host {

class Win32Window;

// What the program does after its event loop: destroys `window`, then delivers what that queued.
// The sheets and dialogs that went with the window resume the tasks awaiting them from the event
// loop; delivered here, those tasks find their screens gone and end before the application object
// goes, where they would otherwise stay suspended in the ending process.
void endProgramWindow(Win32Window& window);

}  // namespace host
