#pragma once
// FreeImage, found at run time: the picture types the Qt readers do not know
// (PCX, PSD, Sun raster, ...) are read through it when the library is on the
// machine. Its absence only disables those types; nothing here fails hard.
// The library is looked for on each use until it has been found once.
//
// FreeImage has known memory-safety faults on damaged input, so the program
// itself never decodes with it: only the helper process
// "ramifloxia-picdecode" (pictures/picdecode/) calls loadFile/loadMemory; the
// program only asks available() and hands the bytes to the helper
// (pictures/picture_decoder.h).
#include <QByteArray>
#include <QImage>
#include <QString>

namespace rf::pictures {

class FreeImageRuntime
{
public:
    // The one instance of the program.
    static FreeImageRuntime &instance();

    // True when the library can be loaded and offers every entry point used.
    // Safe from several threads at once.
    bool available();

    // Decodes a file; the format comes from the file's contents, then from
    // its name. Null image when the library is missing, the format unknown
    // or unreadable, or the file damaged.
    QImage loadFile(const QString &path);
    // The same for bytes already in memory: the format from the contents,
    // then from `nameHint` (a file name) when one is given.
    QImage loadMemory(const QByteArray &bytes, const QString &nameHint = QString());

    // Tests point the loader at another library name (a missing one to act
    // as if FreeImage were not installed); an empty name restores the
    // default "libfreeimage.so.3". Unloads whatever was loaded.
    void setLibraryName(const QString &name);
    // The library name in use (handed to the helper process).
    QString libraryName() const { return m_name; }

    FreeImageRuntime(const FreeImageRuntime &) = delete;
    FreeImageRuntime &operator=(const FreeImageRuntime &) = delete;

private:
    FreeImageRuntime();
    ~FreeImageRuntime();
    struct Api;
    bool resolve();
    QImage toQImage(void *dib);

    QString m_name;
    Api *m_api = nullptr;
};

} // namespace rf::pictures
