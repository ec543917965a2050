#include "windows/picture_wait_window.h"

#include "model/idioma.h"

#include <QEventLoop>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>

namespace rf {

PictureWaitWindow::PictureWaitWindow(QWidget *parent, pictures::PictureWork &work) : m_parent(parent), m_work(work) {}

PictureWaitWindow::~PictureWaitWindow()
{
    EndWaiting();
}

QProgressDialog *PictureWaitWindow::ProgressWindow() const
{
    return m_dialog.data();
}

void PictureWaitWindow::EndWaiting(bool later)
{
    if (later)
        m_endAtOnce = true;
    if (m_batch)
        m_batch->Cancel();
}

void PictureWaitWindow::Wait(pictures::PictureBatch &batch)
{
    m_batch = &batch;
    m_loopLevel = QThread::currentThread()->loopLevel();
    struct Ended
    {
        PictureWaitWindow &w;
        ~Ended()
        {
            w.m_batch = nullptr;
            if (w.m_afterWait)
                w.m_afterWait();
        }
    } ended{*this};

    if (m_endAtOnce) {
        batch.Cancel();
        return;
    }
    // Most batches are done before a window would be worth showing.
    if (batch.WaitFor(kQuietMs))
        return;

    // The progress window lives on the heap and is watched: whatever
    // deletes it (its owner going) ends the waiting instead of leaving this
    // function with a window that is gone.
    QPointer<QProgressDialog> dialog =
        new QProgressDialog(modIdioma::LeerMensaje(QStringLiteral("12c")), modIdioma::LeerMensaje(QStringLiteral("12d")),
                            0, batch.Total(), m_parent.data());
    dialog->setWindowTitle(QStringLiteral("Ramifloxia"));
    // Nothing of the program takes input while it waits: the redraw that
    // asked has not drawn anything yet.
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->setMinimumDuration(0);
    dialog->setAutoClose(false);
    dialog->setAutoReset(false);
    dialog->setValue(batch.Done());

    QEventLoop loop;
    QTimer tick;
    tick.setInterval(50);
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        if (batch.Finished() || !dialog) {
            loop.quit();
            return;
        }
        dialog->setValue(batch.Done());
    });
    // The cancel button, the window's close button and the Escape key all
    // end the waiting at once. (Escape rejects the window without the
    // `canceled` signal: the waiting would go on unseen until every
    // picture was read.)
    const auto cancel = [&] {
        batch.Cancel();
        loop.quit();
    };
    QObject::connect(dialog, &QProgressDialog::canceled, &loop, cancel);
    QObject::connect(dialog, &QDialog::rejected, &loop, cancel);
    QObject::connect(dialog, &QObject::destroyed, &loop, cancel);
    m_dialog = dialog;
    dialog->show();
    tick.start();
    if (!batch.Finished())
        loop.exec();
    m_dialog = nullptr;
    if (dialog) {
        QObject::disconnect(dialog, nullptr, &loop, nullptr);
        delete dialog.data();
    }
}

} // namespace rf
