#pragma once
// Painting the shown windows again before long work that lets no event run.

// Every window shown is painted again at once, without letting any pending
// event run: what a window just closed uncovered shows the windows under it
// again, rather than an empty rectangle, while the work runs (a file being
// written). Nothing is done without a widget application.
void RepaintShownWindows();
