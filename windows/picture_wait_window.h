#pragma once
// The main window's waiting for the pictures of a redraw: a progress window
// ("12c") with a cancel button ("12d"), shown when the pictures take longer
// than a moment. Cancelling (the button, the Escape key or closing the
// window) stops the waiting at once: the redraw, also an export's or a
// print's, then goes on without the pictures not read yet, and the next
// redraw tries them again.
#include "pictures/picture_batch.h"

#include <QPointer>

class QProgressDialog;
class QWidget;

namespace rf {

class PictureWaitWindow final : public pictures::PictureWaitHost
{
public:
    explicit PictureWaitWindow(QWidget *parent);
    ~PictureWaitWindow() override;

    int BudgetMs() const override { return m_budgetMs; }
    void setBudgetMs(int ms) { m_budgetMs = ms; }
    void Wait(pictures::PictureBatch &batch) override;

    // The progress window of the waiting going on; null when there is none.
    QProgressDialog *ProgressWindow() const { return m_dialog; }
    // How long a waiting runs before the progress window shows.
    static constexpr int kQuietMs = 400;

private:
    QPointer<QWidget> m_parent;
    int m_budgetMs = pictures::kPictureBudgetMs;
    QProgressDialog *m_dialog = nullptr;
};

} // namespace rf
