/*
 * Offers source selection and acquisition on top of SaneAccess, with results given as qint16
 * codes. The chosen device name is shared state: the chooser dialog or the setter stores it, and
 * the acquiring functions pass it on. Acquisition to a file first gets the complete BMP in memory
 * and only then touches the target.
 */
#include "twain_plugin/twain_calls.h"

#include "twain_plugin/sane_access.h"

#include <QBuffer>
#include <QDialog>
#include <QDialogButtonBox>
#include <QImage>
#include <QImageWriter>
#include <QListWidget>
#include <QFileInfo>
#include <QSaveFile>
#include <QVBoxLayout>

namespace qzmtwain {

namespace {

// Empty until a source is chosen, which makes SaneAccess::acquire take the first listed device.
QString &Current()
{
    static QString device;
    return device;
}

// Both a device failure and an unusable picture become TwainDeviceFailed, so callers cannot tell
// them apart.
qint16 ResultOf(SaneResult r)
{
    switch (r) {
    case SaneResult::Ok: return TwainOk;
    case SaneResult::NoLibrary: return TwainNoLibrary;
    case SaneResult::NoDevice: return TwainNoDevice;
    case SaneResult::DeviceFailed:
    case SaneResult::BadPicture: return TwainDeviceFailed;
    }
    return TwainDeviceFailed;
}

// The name in brackets tells two scanners of the same model apart. Without vendor and model, a
// device named "test:0" is shown as "test:0 (test:0)".
QString DeviceText(const SaneDeviceInfo &d)
{
    QString text = (d.vendor + QLatin1Char(' ') + d.model).trimmed();
    if (text.isEmpty())
        text = d.name;
    return text + QStringLiteral(" (") + d.name + QLatin1Char(')');
}

} // namespace

QString TWAIN_CurrentSource() { return Current(); }
void TWAIN_SetCurrentSource(const QString &device) { Current() = device; }

qint16 TWAIN_SelectImageSource(QWidget *owner, bool spanish)
{
    QList<SaneDeviceInfo> list;
    const SaneResult r = SaneAccess::devices(&list);
    if (r != SaneResult::Ok)
        return ResultOf(r);
    if (list.isEmpty())
        return TwainNoDevice;

    QDialog dlg(owner);
    dlg.setObjectName(QStringLiteral("SourceChooser"));
    dlg.setWindowTitle(spanish ? QStringLiteral("Seleccionar fuente") : QStringLiteral("Select source"));
    auto *lst = new QListWidget(&dlg);
    lst->setObjectName(QStringLiteral("sources"));
    // The first row is preselected unless the current source is still in the list.
    int row = 0;
    for (int i = 0; i < list.size(); ++i) {
        auto *item = new QListWidgetItem(DeviceText(list[i]), lst);
        // The plain name travels with the item, because the visible text is not what opens the
        // device.
        item->setData(Qt::UserRole, list[i].name);
        if (list[i].name == Current())
            row = i;
    }
    lst->setCurrentRow(row);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    QObject::connect(lst, &QListWidget::itemDoubleClicked, &dlg, &QDialog::accept);
    auto *lay = new QVBoxLayout(&dlg);
    lay->addWidget(lst);
    lay->addWidget(buttons);
    // Leaves the current source unchanged when the dialog is cancelled or no row is selected.
    if (dlg.exec() != QDialog::Accepted || !lst->currentItem())
        return TwainCancelled;
    Current() = lst->currentItem()->data(Qt::UserRole).toString();
    return TwainOk;
}

// `bmp` and `picture` are set only on success; `picture` may be null, `bmp` may not.
qint16 TWAIN_AcquireToBytes(QWidget *, QByteArray *bmp, QImage *picture)
{
    QImage img;
    const SaneResult r = SaneAccess::acquire(Current(), &img);
    if (r != SaneResult::Ok)
        return ResultOf(r);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    if (!QImageWriter(&buf, "BMP").write(img))
        return TwainFileFailed;
    *bmp = bytes;
    if (picture)
        *picture = img;
    return TwainOk;
}

qint16 TWAIN_AcquireToFilename(QWidget *owner, const QString &path, QImage *picture)
{
    QImage img;
    QByteArray bytes;
    if (const qint16 r = TWAIN_AcquireToBytes(owner, &bytes, &img); r != TwainOk)
        return r;
    // Only a regular file (or a link to one) or a new name is written: a
    // device or a FIFO under that name is left alone.
    const QFileInfo target(path);
    // The second half catches a link whose target is missing: exists() follows the link and is
    // false, while isSymLink() is true.
    if ((target.exists() && !target.isFile()) || (target.isSymLink() && !target.exists()))
        return TwainFileFailed;
    // The new picture replaces the old one only when all of it is written.
    QSaveFile file(path);
    // Without a successful commit the file already at the path stays as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return TwainFileFailed;
    if (picture)
        *picture = img;
    return TwainOk;
}

} // namespace qzmtwain
