// The pictures of a redraw are read before it draws, under one budget: the
// pictures that cannot be read are named in one message; a picture left
// unread (budget or cancel) is drawn neither on the page nor in an export or
// a print as the placeholder, and the next redraw reads it.
#include "export/flatten.h"
#include "export/print_job.h"
#include "graphics/cont.h"
#include "graphics/print_surface.h"
#include "pictures/picture_batch.h"
#include "pictures/picture_decoder.h"
#include "pictures/picture_loader.h"
#include "tests/support/scripted_messages.h"
#include "render/redraw.h"
#include "render/shapes.h"
#include "tests/support/blocking_picture_wait.h"
#include "tests/support/stand_in_decoder.h"
#include "tests/support/flatten_window.h"
#include "tests/support/plain_page.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

using namespace rf;
using namespace rf::render;
using rf::pictures::PictureBatch;
using rf::pictures::PictureWaitHost;

namespace {

using rf::test::CancelAtOnce;

// Bytes no Qt reader takes (a PSD signature), different for each n.
QByteArray NotForQt(int n)
{
    QByteArray b("8BPS");
    b.append(QByteArray(60, char(n + 1)));
    return b;
}

// Boxes of 20 x 20 pixels in a row, each showing picture n, on a white page.
Document PictureBoxes(int count)
{
    Document doc = rf::test::PlainPageDocument();
    for (int i = 0; i < count; ++i) {
        const int k = i == 0 ? 0 : doc.AddBoxFromBox0();
        BoxData &b = doc.MutableBox(k);
        b.Left = float(150 + 450 * i);
        b.Top = 150;
        b.Width = 300;
        b.Height = 300;
        b.BackColor = 0xFFFFFF;
        b.UsePicture = true;
        b.TRANSPARENT = false;
        b.PicArray = NotForQt(i);
        b.PictureName = QStringLiteral("dibujo%1.ras").arg(i);
    }
    return doc;
}

// Pixels of the placeholder's red outline in a picture.
int RedPixels(const QImage &img)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += img.pixel(x, y) == qRgb(255, 0, 0);
    return n;
}

class UnreadPictures : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ResetPictureReports();
        ClearScaledPictureCache();
        globalImage::ClearPictureCache();
        m_messages = std::make_shared<ScriptedMessages>();
        m_guard = std::make_unique<ScopedMessageHandler>(m_messages);
    }
    void TearDown() override
    {
        m_guard.reset();
        pictures::SetPictureDecoderProgram(QString());
        globalImage::ClearPictureCache();
        ResetPictureReports();
    }
    void UseHelper(const char *name, const QByteArray &body)
    {
        const QString path = rf::test::StandInHelper(m_dir, name, body);
        ASSERT_FALSE(path.isEmpty());
        pictures::SetPictureDecoderProgram(path);
    }
    void UseHangingHelper() { UseHelper("hang", "exec sleep 600"); }
    // Answers a 1 x 1 green picture.
    void UseGreenHelper()
    {
        UseHelper("green", "cat >/dev/null; printf 'RFPX\\001\\000\\000\\000\\001\\000\\000\\000\\000\\377\\000\\377'");
    }

    QTemporaryDir m_dir;
    std::shared_ptr<ScriptedMessages> m_messages;
    std::unique_ptr<ScopedMessageHandler> m_guard;
};

using Window = test::FlattenWindow;

} // namespace

// Nineteen pictures the helper dies on: one redraw reads them all and shows
// one message that names every one of them.
TEST_F(UnreadPictures, NineteenBrokenPicturesGiveOneMessage)
{
    UseHelper("crash", "cat >/dev/null; kill -SEGV $$");
    Document doc = PictureBoxes(19);
    Window w(doc);
    w.Redraw();
    ASSERT_EQ(m_messages->log().size(), 1);
    const QString text = m_messages->log().first().text;
    for (int i = 0; i < 19; ++i)
        EXPECT_TRUE(text.contains(QStringLiteral("dibujo%1.ras").arg(i))) << i;
    EXPECT_EQ(m_messages->log().first().style & MsgCritical, MsgCritical);
    // Each shows the placeholder; a second redraw reports nothing again.
    EXPECT_GT(RedPixels(w.page.Image()), 19 * 20);
    w.Redraw();
    EXPECT_EQ(m_messages->log().size(), 1);
}

// Cancelled: no placeholder and no message; the next redraw reads the
// pictures (the next helper answers) and draws them.
TEST_F(UnreadPictures, ACancelledWaitingLeavesThePicturesForTheNextRedraw)
{
    UseHangingHelper();
    Document doc = PictureBoxes(3);
    Window w(doc);
    auto cancel = std::make_shared<CancelAtOnce>();
    w.hooks.Waiter = cancel;
    w.Redraw();
    EXPECT_EQ(cancel->waits, 1);
    EXPECT_EQ(RedPixels(w.page.Image()), 0);
    EXPECT_TRUE(m_messages->log().isEmpty());
    EXPECT_FALSE(globalImage::IsPictureCached(NotForQt(0)));

    UseGreenHelper();
    w.hooks.Waiter = std::make_shared<pictures::BlockingPictureWait>(600000);
    w.Redraw();
    EXPECT_EQ(w.page.Image().pixel(10 + 10, 10 + 10), qRgb(0, 255, 0));
    EXPECT_EQ(w.page.Image().pixel(40 + 10, 10 + 10), qRgb(0, 255, 0));
    EXPECT_TRUE(m_messages->log().isEmpty());
}

// The budget spent: the same as a cancel, without a question.
TEST_F(UnreadPictures, TheBudgetLeavesThePicturesForTheNextRedraw)
{
    UseHangingHelper();
    Document doc = PictureBoxes(2);
    Window w(doc);
    w.hooks.Waiter = std::make_shared<pictures::BlockingPictureWait>(100);
    w.Redraw();
    EXPECT_EQ(RedPixels(w.page.Image()), 0);
    EXPECT_TRUE(m_messages->log().isEmpty());

    UseGreenHelper();
    w.hooks.Waiter = std::make_shared<pictures::BlockingPictureWait>(600000);
    w.Redraw();
    EXPECT_EQ(w.page.Image().pixel(10 + 10, 10 + 10), qRgb(0, 255, 0));
}

// An export (the flattened page written as BMP) and a print whose waiting
// is cancelled leave the unread pictures out: never the placeholder.
TEST_F(UnreadPictures, ExportsAndPrintsNeverShowThePlaceholderForAnUnreadPicture)
{
    UseHangingHelper();
    Document doc = PictureBoxes(2);
    Window w(doc);
    auto cancel = std::make_shared<CancelAtOnce>();
    w.hooks.Waiter = cancel;

    const QString bmp = m_dir.filePath(QStringLiteral("esquema.bmp"));
    QString error;
    ASSERT_TRUE(GuardarBitmap(doc, bmp, nullptr, 0, false, w.flatten, &error)) << error.toStdString();
    QImage written(bmp);
    ASSERT_FALSE(written.isNull());
    EXPECT_EQ(RedPixels(written), 0);

    QImage paper(569, 473, QImage::Format_RGB32);
    paper.fill(Qt::white);
    const int waitsBefore = cancel->waits;
    {
        clsPrint printer(&paper, QSizeF(8535, 7095));
        TellNotices(DibujarImpresion(doc, printer, PrintOptions{}, w.hooks, w.flatten));
    }
    // The print waited once; its flattening did not wait again.
    EXPECT_EQ(cancel->waits, waitsBefore + 1);
    EXPECT_EQ(RedPixels(paper), 0);
    EXPECT_TRUE(m_messages->log().isEmpty());
}

// A live drag's redraws wait for nothing and start no helper; the drop's
// redraw reads the pictures.
TEST_F(UnreadPictures, ALiveDragDoesNotWaitForPictures)
{
    const QString count = m_dir.filePath(QStringLiteral("started"));
    UseHelper("unreadable", "echo x >> '" + QFile::encodeName(count) + "'; cat >/dev/null; exit 2");
    Document doc = PictureBoxes(2);
    Window w(doc);
    auto cancel = std::make_shared<CancelAtOnce>();
    w.hooks.Waiter = cancel;
    w.Redraw(98);
    EXPECT_EQ(cancel->waits, 0);
    EXPECT_FALSE(QFile::exists(count));
    EXPECT_EQ(RedPixels(w.page.Image()), 0);

    w.hooks.Waiter = std::make_shared<pictures::BlockingPictureWait>(600000);
    w.Redraw(97);
    EXPECT_TRUE(QFile::exists(count));
    EXPECT_GT(RedPixels(w.page.Image()), 0);
    EXPECT_EQ(m_messages->log().size(), 1);
}

// More broken pictures than a message can list: the first twenty and an
// ellipsis, still one message.
TEST_F(UnreadPictures, AMessageListsAtMostTwentyPictures)
{
    UseHelper("unreadable", "cat >/dev/null; exit 2");
    Document doc = PictureBoxes(23);
    Window w(doc);
    w.Redraw();
    ASSERT_EQ(m_messages->log().size(), 1);
    const QString text = m_messages->log().first().text;
    EXPECT_TRUE(text.contains(QStringLiteral("dibujo19.ras")));
    EXPECT_FALSE(text.contains(QStringLiteral("dibujo20.ras")));
    EXPECT_TRUE(text.endsWith(QChar(0x2026)));
}
