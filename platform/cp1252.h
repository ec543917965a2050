#pragma once
// Windows-1252 text: the 8-bit form of the settings and language files.
// Full table, including the printable characters at 0x80-0x9F; the five
// unassigned bytes (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the control
// characters of the same value, so every byte survives a round trip.
#include <QByteArray>
#include <QString>

namespace rf {

// Characters without a Windows-1252 byte become '?'.
QByteArray toCp1252(const QString &text);
QString fromCp1252(const QByteArray &bytes);
QString fromCp1252(const char *data, qsizetype size);

// True when every character of `text` has a Windows-1252 byte.
bool fitsCp1252(const QString &text);

} // namespace rf
