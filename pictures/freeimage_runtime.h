#pragma once
// FreeImage, found at run time: the picture types the Qt readers do not know
// (Targa, PCX, TIFF, PSD, ...) are read through it when the library is on
// the machine. Its absence only disables those types; nothing here fails
// hard. The library is looked for on each use until it has been found once.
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
    bool available();

    // Decodes a file; the format comes from the file's contents, then from
    // its name. Null image when the library is missing, the format unknown
    // or unreadable, or the file damaged.
    QImage loadFile(const QString &path);
    // The same for bytes already in memory (format from the contents only).
    QImage loadMemory(const QByteArray &bytes);

    // Tests point the loader at another library name (a missing one to act
    // as if FreeImage were not installed); an empty name restores the
    // default "libfreeimage.so.3". Unloads whatever was loaded.
    void setLibraryName(const QString &name);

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
