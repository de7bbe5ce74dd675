#pragma once
#include "shell/windowstate.h"

class QWidget;

// Takes a window's state for Window.ini and gives it back at the next start. The lists are found
// by their object names (every item view with a named horizontal header), so a list added later
// is remembered too.
namespace WindowMemory {

// The page is the caller's: the window knows which control holds its pages.
WindowState Capture(const QWidget *window, int page);

// Size (never below the window's minimum), place (brought back onto a screen when it lies off
// every one), maximised state and column widths; call before the window is shown. The page is
// left to the caller.
void Apply(QWidget *window, const WindowState &state);

} // namespace WindowMemory
