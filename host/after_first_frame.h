#pragma once

#include <functional>

class QWidget;

namespace lirva::host {

// Runs `call` once, on the event loop's second turn after `window`'s first
// frame (its first expose, which Qt paints as it delivers it), or after
// `boundMs` if no frame comes by then (a window that starts hidden behind
// others or on a workspace not shown). For work the program does at start
// that the first frame does not show, which then no longer delays it.
// `window` must be shown already; nothing runs if it goes first.
void runAfterFirstFrame(QWidget &window, std::function<void()> call, int boundMs = 1000);

} // namespace lirva::host
