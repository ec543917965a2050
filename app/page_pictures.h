#pragma once
// The pictures of the window's page that are still being read.
//
// The page's redraws do not wait for pictures being decoded in the
// background (pictures/picture_batch.h): when some arrive, the page is drawn
// again with them, as a redraw that records no undo level, and a picture
// that cannot be read is then told once with the placeholder in its place.
// Meanwhile the window's progress bar `progreso` shows how many of them are
// read. The waiting of an export or a print (with its progress window)
// belongs here too: a close of the window asked for during it ends the
// waiting first and is carried out once the work that waited is over, so
// that nothing is deleted under a running wait. The decoding itself belongs
// to the window's owner of background work (app/document_work.h), which
// ends the listening first when the window goes.
#include "platform/notices.h"
#include "windows/picture_wait_window.h"

#include <QTimer>

#include <functional>
#include <memory>

class QProgressBar;
class QWidget;

// What PagePictures asks of the window (the main window's side is in
// app/form_services.cpp).
class PagePicturesHost
{
public:
    virtual ~PagePicturesHost() = default;
    virtual QWidget *Window() = 0;
    virtual QProgressBar *ProgressBar() = 0;
    // A full redraw is under way.
    virtual bool Redrawing() const = 0;
    // The window is going.
    virtual bool Unloading() const = 0;
    // The page shows a picture (a box's or the background's).
    virtual bool ShowsPictures() const = 0;
    // The page drawn again without an undo level; what failed, untold.
    virtual rf::Notices RepaintWithoutUndo() = 0;
    // A picture box whose picture is drawn lacks the alpha shadow made from
    // it: the copy it is made from was let go of before the page took it.
    virtual bool ShadowsLacking() const = 0;
};

class PagePictures
{
public:
    // Listens to the arrivals of `work`, the window's decoding, which
    // outlives this object.
    PagePictures(std::unique_ptr<PagePicturesHost> host, rf::pictures::PictureWork &work);
    ~PagePictures();
    PagePictures(const PagePictures &) = delete;
    PagePictures &operator=(const PagePictures &) = delete;

    rf::PictureWaitWindow &Wait() { return m_wait; }
    // A close of the window asked for now: during a picture wait it ends
    // the wait and keeps `close` for later (true); otherwise false, and the
    // caller closes as usual.
    bool DeferClose(std::function<void()> close);
    // A redraw of the page is over: the progress bar is brought up to date
    // once the events run again.
    void RedrawEnded();
    // No arrival is told to the window any more, nothing is repainted and
    // no progress is shown from here on.
    void StopListening();

private:
    // Something went on too long to repaint now (a redraw, a wait, a
    // pressed mouse button): tried again a moment later.
    bool Busy() const;
    void Repaint();
    void ShowProgress();
    void CloseIfDue();

    std::unique_ptr<PagePicturesHost> m_host;
    rf::pictures::PictureWork &m_work;
    rf::PictureWaitWindow m_wait;
    // Arrivals close together give one repaint.
    QTimer m_repaint;
    QTimer m_progress;
    QTimer m_close;
    int m_listener = 0;
    bool m_barShown = false;
    // A repaint of arrivals is under way.
    bool m_repainting = false;
    // Since the last redraw of the page's own, a repaint of arrivals read
    // again what the page still lacked (once: a reading again each time
    // could go on for ever while memory stays short).
    bool m_readAgain = false;
    std::function<void()> m_pendingClose;
};
