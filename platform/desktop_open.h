#pragma once
// Hands an address or a file to the desktop's own handler (the browser, the
// word processor...) without waiting for it.
//
// The handler is started through "xdg-open" with the address as its one
// argument (no shell). xdg-open stays until the program it started ends, or
// ends with a failure status when nothing could open the address (no
// program for it, or one that refuses to run), which may come long after,
// once it has tried every browser it knows of. So the answer comes later,
// from the event loop: `nadaAbrio` runs when xdg-open could not be started
// or ended with a failure, and not at all while the handler runs.
// A file is first shown to "xdg-mime query default <type>": when the desktop
// names no program for the file's type, `nadaAbrio` runs as soon as that
// answer is in (a fraction of a second) and xdg-open is not started. A
// question that fails or takes too long hands the file over all the same.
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

// The programs started for an address and for the question about a file's
// program: "xdg-open" and "xdg-mime" found in the PATH, or empty. Tests put
// programs of their own first in the PATH.
QString Lanzador();
QString Consultor();

} // namespace rf::Escritorio
