#include "windows/picture_wait_window.h"

#include "model/idioma.h"

#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>

namespace rf {

PictureWaitWindow::PictureWaitWindow(QWidget *parent) : m_parent(parent) {}

PictureWaitWindow::~PictureWaitWindow() = default;

void PictureWaitWindow::Wait(pictures::PictureBatch &batch)
{
    // Most batches are done before a window would be worth showing.
    if (batch.WaitFor(kQuietMs))
        return;

    QProgressDialog dialog(modIdioma::LeerMensaje(QStringLiteral("12c")),
                           modIdioma::LeerMensaje(QStringLiteral("12d")), 0, batch.Total(), m_parent.data());
    dialog.setWindowTitle(QStringLiteral("Ramifloxia"));
    // Nothing of the program takes input while it waits: the redraw that
    // asked has not drawn anything yet.
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setMinimumDuration(0);
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    dialog.setValue(batch.Done());

    QEventLoop loop;
    QTimer tick;
    tick.setInterval(50);
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        if (batch.Finished()) {
            loop.quit();
            return;
        }
        dialog.setValue(batch.Done());
    });
    // The cancel button, the window's close button and the Escape key all
    // end the waiting at once. (Escape rejects the window without the
    // `canceled` signal: the waiting would go on unseen until every
    // picture was read.)
    const auto cancel = [&] {
        batch.Cancel();
        loop.quit();
    };
    QObject::connect(&dialog, &QProgressDialog::canceled, &loop, cancel);
    QObject::connect(&dialog, &QDialog::rejected, &loop, cancel);
    m_dialog = &dialog;
    dialog.show();
    tick.start();
    if (!batch.Finished())
        loop.exec();
    m_dialog = nullptr;
}

} // namespace rf
