#pragma once
// Picture files read, kept by the file's identity: the page's background
// picture and the last few it had (a file put back as it was is not read
// again). Touched on the window's thread only.
#include "pictures/picture_loader.h"

#include <QString>

#include <optional>

namespace rf::pictures {

// What a picture file is now: its path, size and modification time (and
// the size filter's settings, which decide what reading it gives). A file
// replaced or changed gets another identity; "" for a path that names no
// file.
QString FileIdentity(const QString &path);

// The file read with identity `identity`, if kept.
std::optional<Picture> KeptFile(const QString &identity);
void KeepFile(const QString &identity, const Picture &picture);

// Empties the kept picture files (tests).
void ClearKeptFiles();

} // namespace rf::pictures
