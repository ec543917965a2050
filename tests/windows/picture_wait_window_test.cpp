// The main window's waiting for pictures: a progress window appears when the
// pictures take longer than a moment, and its cancel button (or Escape, or
// closing it) ends the waiting with the pictures left unread.
#include "pictures/picture_batch.h"
#include "pictures/picture_decoder.h"
#include "pictures/picture_loader.h"
#include "tests/support/stand_in_decoder.h"
#include "windows/picture_wait_window.h"

#include <QFile>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

using namespace rf;

namespace {

QByteArray NotForQt(int n)
{
    QByteArray b("8BPS");
    b.append(QByteArray(60, char(n + 1)));
    return b;
}

class PictureWait : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        globalImage::ClearPictureCache();
        const QString path = m_dir.filePath(QStringLiteral("hang"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\nexec sleep 600\n");
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        pictures::SetPictureDecoderProgram(path);
    }
    void TearDown() override
    {
        m_work.Stop();
        pictures::SetPictureDecoderProgram(QString());
        globalImage::ClearPictureCache();
    }
    QTemporaryDir m_dir;
    pictures::PictureWork m_work;
    // The helper never answers: only the waiting's own end stops it, however
    // long the progress window takes to show on a slow machine.
    const test::ScopedRestore m_limit = test::TimeLimitForHeldHelpers();
};

} // namespace

TEST_F(PictureWait, CancelEndsTheWaitingWithThePicturesUnread)
{
    QWidget owner;
    PictureWaitWindow wait(&owner, m_work);
    // Presses the cancel button once the progress window shows.
    bool pressed = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QProgressDialog *dialog = wait.ProgressWindow();
        if (!dialog || pressed || !dialog->isVisible())
            return;
        EXPECT_EQ(dialog->maximum(), 2);
        EXPECT_FALSE(dialog->labelText().isEmpty());
        const auto buttons = dialog->findChildren<QPushButton *>();
        ASSERT_EQ(buttons.size(), 1);
        pressed = true;
        QTest::mouseClick(buttons.first(), Qt::LeftButton);
    });
    poll.start();

    // An export's waiting (no budget): the page's own redraws never show
    // the window.
    const auto batch = pictures::DecodePictures({NotForQt(0), NotForQt(1)}, wait, false);
    ASSERT_TRUE(batch);
    EXPECT_TRUE(pressed);
    EXPECT_TRUE(batch->Cancelled());
    EXPECT_EQ(wait.ProgressWindow(), nullptr);
    EXPECT_TRUE(globalImage::PictureFromPicArray(NotForQt(0)).skipped);
}

// The Escape key and the window's close button cancel as the button does.
// (Escape rejects the window without its cancel signal: the waiting went on
// unseen until the pictures were read, and they were drawn after all.)
TEST_F(PictureWait, EscapeAndClosingTheWindowEndTheWaitingToo)
{
    const struct
    {
        const char *what;
        void (*cancel)(QProgressDialog &);
    } ways[] = {
        {"Escape", [](QProgressDialog &d) { QTest::keyClick(&d, Qt::Key_Escape); }},
        {"close", [](QProgressDialog &d) { d.close(); }},
    };
    for (const auto &way : ways) {
        globalImage::ClearPictureCache();
        QWidget owner;
        PictureWaitWindow wait(&owner, m_work);
        bool done = false;
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QProgressDialog *dialog = wait.ProgressWindow();
            if (!dialog || done || !dialog->isVisible())
                return;
            done = true;
            way.cancel(*dialog);
        });
        poll.start();
        const auto batch = pictures::DecodePictures({NotForQt(0)}, wait, false);
        ASSERT_TRUE(batch);
        EXPECT_TRUE(done) << way.what;
        EXPECT_TRUE(batch->Cancelled()) << way.what;
        EXPECT_EQ(wait.ProgressWindow(), nullptr) << way.what;
        EXPECT_TRUE(globalImage::PictureFromPicArray(NotForQt(0)).skipped) << way.what;
    }
}

// A redraw of the page waits a moment at most, without the progress
// window, and leaves the picture to be read in the background.
TEST_F(PictureWait, ThePagesRedrawWaitsAMomentWithoutTheWindow)
{
    QWidget owner;
    PictureWaitWindow wait(&owner, m_work);
    bool shown = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] { shown = shown || wait.ProgressWindow(); });
    poll.start();
    const auto batch = pictures::DecodePictures({NotForQt(0)}, wait);
    ASSERT_TRUE(batch);
    EXPECT_FALSE(shown);
    EXPECT_FALSE(batch->Cancelled());
    EXPECT_EQ(wait.ProgressWindow(), nullptr);
    EXPECT_TRUE(globalImage::PictureFromPicArray(NotForQt(0)).skipped);
    const pictures::BackgroundCount reading = m_work.Count();
    EXPECT_EQ(reading.total, 1);
    EXPECT_EQ(reading.done, 0);
}
