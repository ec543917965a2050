#include "app/page_pictures.h"

#include "pictures/picture_batch.h"

#include <QApplication>
#include <QProgressBar>
#include <QThread>

namespace {

// How long arrivals are gathered before the page is drawn again, and how
// often a deferred repaint or close is tried again.
constexpr int kGatherMs = 50;

} // namespace

PagePictures::PagePictures(std::unique_ptr<PagePicturesHost> host, rf::pictures::PictureWork &work)
    : m_host(std::move(host)), m_work(work), m_wait(m_host->Window(), work)
{
    m_repaint.setSingleShot(true);
    m_repaint.setInterval(kGatherMs);
    QObject::connect(&m_repaint, &QTimer::timeout, [this] { Repaint(); });
    m_progress.setSingleShot(true);
    m_progress.setInterval(0);
    QObject::connect(&m_progress, &QTimer::timeout, [this] { ShowProgress(); });
    m_close.setSingleShot(true);
    m_close.setInterval(kGatherMs);
    QObject::connect(&m_close, &QTimer::timeout, [this] { CloseIfDue(); });
    m_wait.setAfterWait([this] {
        if (m_pendingClose)
            m_close.start();
    });
    m_listener = m_work.AddArrivalListener([this] {
        if (!m_repaint.isActive())
            m_repaint.start();
    });
}

PagePictures::~PagePictures()
{
    StopListening();
    m_wait.setAfterWait({});
}

void PagePictures::StopListening()
{
    if (m_listener != 0)
        m_work.RemoveArrivalListener(m_listener);
    m_listener = 0;
    m_repaint.stop();
    m_progress.stop();
}

bool PagePictures::DeferClose(std::function<void()> close)
{
    if (!m_wait.Waiting())
        return false;
    m_pendingClose = std::move(close);
    // The waitings that the same work asks for until then end at once too.
    m_wait.EndWaiting(true);
    return true;
}

void PagePictures::RedrawEnded()
{
    if (!m_repainting)
        m_readAgain = false;
    m_progress.start();
}

bool PagePictures::Busy() const
{
    return m_host->Redrawing() || m_wait.Waiting() || rf::pictures::CurrentPictureBatch()
           || QApplication::mouseButtons() != Qt::NoButton;
}

void PagePictures::Repaint()
{
    if (m_host->Unloading() || m_pendingClose)
        return;
    if (Busy()) {
        m_repaint.start();
        return;
    }
    const int arrived = m_work.Harvest();
    ShowProgress();
    if (arrived == 0)
        return;
    if (!m_host->ShowsPictures())
        return;
    // The repaint starts no decoding of its own: a picture that went from
    // the cache meanwhile waits for the next redraw, instead of arriving
    // again and again.
    rf::Notices failures;
    {
        struct Starting
        {
            rf::PictureWaitWindow &wait;
            bool &repainting;
            ~Starting()
            {
                wait.setStartsDecoding(true);
                repainting = false;
            }
        } restore{m_wait, m_repainting};
        m_repainting = true;
        m_wait.setStartsDecoding(false);
        failures = m_host->RepaintWithoutUndo();
        // With memory short, the copy a picture box's alpha shadow is made
        // from may have been let go of before a redraw took it: with nothing
        // more on its way, the page would go without that shadow until the
        // next edit. It is read again, once.
        const rf::pictures::BackgroundCount count = m_work.Count();
        if (!m_readAgain && count.done >= count.total && m_host->ShadowsLacking()) {
            m_readAgain = true;
            m_wait.setStartsDecoding(true);
            failures += m_host->RepaintWithoutUndo();
        }
    }
    rf::TellNotices(failures, m_host->Window());
}

void PagePictures::ShowProgress()
{
    QProgressBar *bar = m_host->ProgressBar();
    if (!bar)
        return;
    const rf::pictures::BackgroundCount count = m_work.Count();
    if (count.total > 0 && count.done < count.total) {
        bar->setRange(0, count.total);
        bar->setValue(count.done);
        bar->setVisible(true);
        m_barShown = true;
    } else if (m_barShown) {
        bar->setVisible(false);
        m_barShown = false;
    }
}

void PagePictures::CloseIfDue()
{
    if (!m_pendingClose)
        return;
    // Once the work that waited is over and its events are back at the
    // level where the wait began: the window may go then.
    if (Busy() || QThread::currentThread()->loopLevel() > m_wait.LoopLevelOutside()) {
        m_close.start();
        return;
    }
    const std::function<void()> close = std::move(m_pendingClose);
    m_pendingClose = nullptr;
    m_wait.setEndAtOnce(false);
    close();
}
