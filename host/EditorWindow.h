// The editor in a real X11 window of the editor's size, titled "Droskavel": the
// window's pointer and keys go to the editor (WindowInput), the editor's timer runs
// RTAS_EDITOR_IDLE_RATE times a second and what it redraws is copied into the window.
//
// Threads: everything runs on the calling thread; rendering may go on meanwhile on
// another thread (AudioLoop), which the window never waits for.
#pragma once

#include <string>

class EditorInstance;

// Opens the window and the editor and runs until the window is closed, `seconds` have
// passed (when above 0), or the process is asked to stop (SIGINT, SIGTERM); then closes
// both. False with a one-line reason when the display, the window or the editor fails.
bool RunEditorWindow(EditorInstance& instance, double seconds, std::string& error);
