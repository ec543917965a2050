#pragma once
// The two calls the scanner window makes of its scanner access library,
// over SANE: choosing the current source among the devices SANE lists, and
// acquiring one picture from it into a BMP file.
#include <QByteArray>
#include <QString>

class QImage;
class QWidget;

namespace qzmtwain {

// Results of both calls (0 is success).
enum TwainResult : qint16 {
    TwainOk = 0,
    TwainNoLibrary = 1,   // SANE is not installed
    TwainNoDevice = 2,    // SANE lists no device, or the current one is gone
    TwainDeviceFailed = 3,
    TwainFileFailed = 4,  // the picture could not be written
    TwainCancelled = 5,   // the chooser was closed without a choice
};

// The current source: a SANE device name; empty until one is chosen, which
// means SANE's first device.
QString TWAIN_CurrentSource();
void TWAIN_SetCurrentSource(const QString &device);

// Shows the source chooser owned by `owner`, listing the devices SANE lists
// now, and makes the chosen one the current source. `spanish` picks the
// chooser's language.
qint16 TWAIN_SelectImageSource(QWidget *owner, bool spanish);

// Acquires one picture from the current source and writes it as a BMP file
// at `path`, whole or not at all: after a failure the file is as it was.
// The picture acquired is also given in *picture when asked for.
qint16 TWAIN_AcquireToFilename(QWidget *owner, const QString &path, QImage *picture = nullptr);
// The same, the BMP file's bytes given in *bmp instead of written (for a
// writer of its own: the scanner window's private folder).
qint16 TWAIN_AcquireToBytes(QWidget *owner, QByteArray *bmp, QImage *picture = nullptr);

} // namespace qzmtwain
