#pragma once
// Our own small access layer over SANE (libsane), loaded at run time: the
// scanner plug-in needs only the device list and one acquisition, so the
// few types and calls of the SANE standard it uses are declared here and
// the library is found by name when first needed. A program without SANE
// still loads the plug-in; it is told so when it asks for a device.
//
// Every call initialises SANE, does its work and closes SANE again, so no
// device stays open between calls and a device plugged in later is seen.
#include <QImage>
#include <QList>
#include <QString>

namespace qzmtwain {

struct SaneDeviceInfo
{
    QString name;     // what sane_open takes ("test:0")
    QString vendor;
    QString model;
    QString type;
};

enum class SaneResult {
    Ok,
    NoLibrary,     // libsane could not be loaded
    NoDevice,      // SANE lists no device, or the named one is missing
    DeviceFailed,  // the device refused or broke off the acquisition
    BadPicture,    // the device sent a picture we cannot take
};

class SaneAccess
{
public:
    // The library's file name; an absolute path or another name may be set
    // before the first use (tests load a missing name to see the refusal).
    static void setLibraryName(const QString &name);
    static QString libraryName();

    // True when libsane can be loaded and has every function we call.
    static bool available();

    // The devices SANE lists now, in its order.
    static SaneResult devices(QList<SaneDeviceInfo> *out, QString *detail = nullptr);

    // One picture from device `name` (the first listed device when empty)
    // with the device's current options. `detail` receives SANE's own text
    // of a failure.
    static SaneResult acquire(const QString &name, QImage *out, QString *detail = nullptr);

    // Largest picture taken, in bytes of raw samples: a device that
    // announces more is refused instead of exhausting memory.
    static constexpr qint64 kMaxBytes = qint64(512) * 1024 * 1024;
};

} // namespace qzmtwain
