#pragma once
// The main window's waiting for the pictures of a redraw.
//
// An export or a print waits for its pictures with a progress window
// ("12c") and a cancel button ("12d"), shown when the pictures take longer
// than a moment. Cancelling (the button, the Escape key or closing the
// window) stops the waiting at once: the export or print then goes on
// without the pictures not read yet. The window's own page never waits
// with a window: its redraws wait a moment at most (kQuietMs) for the
// pictures they start, and the rest are decoded in the background and drawn
// when they arrive (app/page_pictures).
#include "pictures/picture_batch.h"

#include <QPointer>

#include <functional>

class QProgressDialog;
class QWidget;

namespace rf {

class PictureWaitWindow final : public pictures::PictureWaitHost
{
public:
    // The waits go to `work`, the window's decoding.
    PictureWaitWindow(QWidget *parent, pictures::PictureWork &work);
    ~PictureWaitWindow() override;

    pictures::PictureWork &Work() override { return m_work; }
    int BudgetMs() const override { return m_budgetMs; }
    void setBudgetMs(int ms) { m_budgetMs = ms; }
    void Wait(pictures::PictureBatch &batch) override;
    int PageWaitMs() const override { return kQuietMs; }
    bool StartsDecoding() const override { return m_startsDecoding; }
    void setStartsDecoding(bool on) { m_startsDecoding = on; }

    // The progress window of the waiting going on; null when there is none.
    QProgressDialog *ProgressWindow() const;
    // Whether a waiting is going on.
    bool Waiting() const { return m_batch != nullptr; }
    // Ends the waiting going on, as its cancel button does; with `later`
    // the waitings that follow end at once too, until setEndAtOnce(false).
    void EndWaiting(bool later = false);
    void setEndAtOnce(bool on) { m_endAtOnce = on; }
    // The depth of nested event loops where the last waiting began.
    int LoopLevelOutside() const { return m_loopLevel; }
    // Called each time a waiting has ended, before Wait returns.
    void setAfterWait(std::function<void()> after) { m_afterWait = std::move(after); }
    // How long a waiting runs before the progress window shows, and how
    // long a redraw of the page waits at most for the pictures it starts.
    static constexpr int kQuietMs = 400;

private:
    QPointer<QWidget> m_parent;
    pictures::PictureWork &m_work;
    int m_budgetMs = pictures::kPictureBudgetMs;
    bool m_startsDecoding = true;
    QPointer<QProgressDialog> m_dialog;
    pictures::PictureBatch *m_batch = nullptr;
    int m_loopLevel = 0;
    bool m_endAtOnce = false;
    std::function<void()> m_afterWait;
};

} // namespace rf
