#pragma once
// Hands an address or a file to the desktop's own handler (the browser, the
// word processor...) without waiting for it.
//
// The handler is started through "xdg-open" with the address as its one
// argument (no shell), whatever the desktop has set as the default program
// for it: xdg-open has fallbacks of its own ($BROWSER, the system's browser
// alternatives, the mailcap entries...) that open many files no default
// names. xdg-open stays until the program it started ends, or ends with a
// failure status when nothing could open the address (no program for it,
// or one that refuses to run), which may come seconds later, once it has
// tried every program it knows of. So the answer comes later, from the
// event loop: `nadaAbrio` runs when xdg-open could not be started or ended
// with a failure within the first kWatchMs (ten seconds). A status that
// comes later is that of a program the user has been working with, and
// says nothing about the opening. Without xdg-open the toolkit's own
// opener is asked, which answers at once.
#include <QString>
#include <QUrl>

#include <functional>

class QObject;

namespace rf::Escritorio {

// How long after the start an end of xdg-open with a failure still means
// that nothing opened the address.
inline constexpr int kWatchMs = 10000;

// Starts the handler for `url`. False when nothing could be started at all
// (`nadaAbrio` is then not run: the caller knows at once). `nadaAbrio` runs
// at most once, for a failure within `watchMs` of the start, and only while
// `context` lives (the application when null).
bool Abrir(const QUrl &url, std::function<void()> nadaAbrio, QObject *context = nullptr, int watchMs = kWatchMs);

// The program started for an address: "xdg-open" found in the PATH, or
// empty. Tests put a program of their own first in the PATH.
QString Lanzador();

} // namespace rf::Escritorio
