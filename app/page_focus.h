#pragma once
// The keyboard focus of the main window's page. A window gives the focus
// to its first control when it is shown, and again when a window of ours
// that stood over it closes: the page is the main window's first control,
// so the arrow keys and Delete act on the selected boxes at once, without a
// click on the page first.
class QWidget;

namespace rf {

// Gives `page` the keys of `window`, which has just been shown, and keeps
// giving them back each time `window` becomes the active window again after
// another window of ours closed. Called again for the same window, it only
// gives the keys again.
void GiveKeysToPage(QWidget &window, QWidget &page);

}  // namespace rf
