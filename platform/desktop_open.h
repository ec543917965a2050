#pragma once
// Hands an address or a file to the desktop's own handler (the browser, the
// word processor...) without waiting for it.
//
// The handler is started through "xdg-open" with the address as its one
// argument (no shell). xdg-open stays until the program it started ends, or
// ends at once with a failure status when nothing could open the address
// (no program for it, or one that refuses to run). So the answer comes
// later, from the event loop: `nadaAbrio` runs when xdg-open could not be
// started or ended with a failure, and not at all while the handler runs.
// Without xdg-open the toolkit's own opener is asked, which answers at once.
#include <QString>
#include <QUrl>

#include <functional>

class QObject;

namespace rf::Escritorio {

// Starts the handler for `url`. False when nothing could be started at all
// (`nadaAbrio` is then not run: the caller knows at once). `nadaAbrio` runs
// only while `context` lives (the application when null).
bool Abrir(const QUrl &url, std::function<void()> nadaAbrio, QObject *context = nullptr);

// The program started for an address: "xdg-open" found in the PATH, or
// empty. Tests put a program of their own first in the PATH.
QString Lanzador();

} // namespace rf::Escritorio
