#pragma once
// Reports on the debug output which window the program takes as its active one, each time that
// changes: "active window <id>" with the window's X id in decimal, or "active window none".
//
// Without a window manager, the X focus reaches a window before Qt has made it the active one,
// and until it has, the window's shortcuts do not fire. A window test reads these lines to know
// that a key it sends will reach the window's shortcuts, instead of guessing with a pause.
void ReportActiveWindows();
