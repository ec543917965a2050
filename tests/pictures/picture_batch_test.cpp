// A document's pictures decoded side by side under one budget: helpers run
// at the same time, what the budget or a cancel leaves unread is not kept
// and is tried again by the next batch, and the size a picture's header
// claims is judged before its pixels are read.
#include "pictures/decoding_pace.h"
#include "pictures/freeimage_runtime.h"
#include "pictures/picture_batch.h"
#include "pictures/picture_decoder.h"
#include "pictures/picture_loader.h"
#include "tests/support/blocking_picture_wait.h"
#include "tests/support/stand_in_decoder.h"
#include "tests/support/wait.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/types.h>

using namespace rf::pictures;

namespace {

using rf::test::CancelAtOnce;

const QString kHelper = QStringLiteral(RAMIFLOXIA_BUILD_DIR "/ramifloxia-picdecode");

QByteArray Fixture(const char *name)
{
    QFile f(QStringLiteral(RAMIFLOXIA_SOURCE_DIR "/tests/pictures/fixtures/") + QLatin1String(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Bytes no Qt reader takes (a PSD signature), different for each n.
QByteArray NotForQt(int n)
{
    QByteArray b("8BPS");
    b.append(QByteArray(60, char(n + 1)));
    return b;
}

// Whether a helper that wrote its pid file ("pid.<pid>") in `dir` still runs.
bool AnyHelperRuns(const QDir &dir)
{
    for (const QString &name : dir.entryList({QStringLiteral("pid.*")})) {
        const pid_t pid = pid_t(name.mid(4).toInt());
        if (pid > 0 && ::kill(pid, 0) == 0)
            return true;
    }
    return false;
}

QList<QByteArray> Pictures(int count)
{
    QList<QByteArray> l;
    for (int i = 0; i < count; ++i)
        l << NotForQt(i);
    return l;
}

class Batch : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        globalImage::ClearPictureCache();
    }
    void TearDown() override
    {
        SetPictureDecoderProgram(QString());
        globalImage::ClearPictureCache();
    }
    // A stand-in helper: a shell script with the given body.
    QString Script(const char *name, const QByteArray &body) { return rf::test::StandInHelper(m_dir, name, body); }
    QByteArray Dir() const { return QFile::encodeName(m_dir.path()); }
    QTemporaryDir m_dir;
    // The stand-ins that hang or wait for each other end when a test ends
    // them, not at the program's limit for an answer on a slow machine.
    const rf::test::ScopedRestore m_limit = rf::test::TimeLimitForHeldHelpers();
};

} // namespace

// Guards against decoding one picture after another: each helper waits
// until a second one has started, so one at a time would leave both unread.
TEST_F(Batch, HelpersRunSideBySide)
{
    ASSERT_GE(PictureDecodeThreads(), 2);
    SetPictureDecoderProgram(Script("barrier", "cat >/dev/null; touch '" + Dir() + "/started.'$$; "
                                                "while [ $(ls '" + Dir() + "' | grep -c started) -lt 2 ]; do sleep 0.05; done; "
                                                "printf 'RFPX\\001\\000\\000\\000\\001\\000\\000\\000\\000\\377\\000\\377'"));
    BlockingPictureWait wait(600000);
    const auto batch = DecodePictures(Pictures(2), wait);
    ASSERT_TRUE(batch);
    EXPECT_EQ(batch->Total(), 2);
    // One helper at a time would have had each killed at its timeout.
    for (int i = 0; i < 2; ++i) {
        const Picture p = globalImage::PictureFromPicArray(NotForQt(i));
        ASSERT_FALSE(p.isNull()) << i;
        EXPECT_FALSE(p.placeholder) << i;
        EXPECT_EQ(p.image.pixel(0, 0), qRgb(0, 255, 0)) << i;
    }
}

// Nineteen pictures that crash the helper: every one is read (a failure)
// within one batch, and kept, so the next batch has nothing to do.
TEST_F(Batch, EveryFailureOfADocumentIsReadInOneBatch)
{
    SetPictureDecoderProgram(Script("crash", "cat >/dev/null; kill -SEGV $$"));
    BlockingPictureWait wait(600000);
    {
        const auto batch = DecodePictures(Pictures(19) + Pictures(19), wait);
        ASSERT_TRUE(batch);
        EXPECT_EQ(batch->Total(), 19); // the same bytes twice are one picture
    }
    for (int i = 0; i < 19; ++i) {
        EXPECT_TRUE(globalImage::IsPictureCached(NotForQt(i))) << i;
        EXPECT_TRUE(globalImage::PictureFromPicArray(NotForQt(i)).placeholder) << i;
    }
    EXPECT_EQ(PictureBatch(wait.Work(), Pictures(19), 0, false).Total(), 0);
}

// What the budget leaves unread is not kept, is not decoded again while the
// batch is current, and the next batch reads it.
TEST_F(Batch, TheBudgetLeavesPicturesForTheNextBatch)
{
    const QString count = m_dir.filePath(QStringLiteral("count"));
    SetPictureDecoderProgram(Script("hang", "echo x >> '" + QFile::encodeName(count) + "'; exec sleep 600"));
    BlockingPictureWait wait(200);
    {
        const auto batch = DecodePictures(Pictures(3), wait);
        ASSERT_TRUE(batch);
        const Picture p = globalImage::PictureFromPicArray(NotForQt(0));
        EXPECT_TRUE(p.skipped);
        EXPECT_TRUE(p.isNull());
        EXPECT_FALSE(p.placeholder);
        EXPECT_EQ(p.errorNumber, kNoError);
        // Only the batch's helpers ran: asking for the picture started none.
        QFile f(count);
        const qsizetype started = f.open(QIODevice::ReadOnly) ? f.readAll().count('x') : 0;
        EXPECT_LE(started, 3);
    }
    EXPECT_FALSE(globalImage::IsPictureCached(NotForQt(0)));

    // The next batch, with a helper that answers a 1 x 1 green picture.
    SetPictureDecoderProgram(Script("green", "cat >/dev/null; printf 'RFPX\\001\\000\\000\\000\\001\\000\\000\\000\\000\\377\\000\\377'"));
    wait.setBudgetMs(600000);
    const auto next = DecodePictures(Pictures(3), wait);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->Total(), 3);
    const Picture p = globalImage::PictureFromPicArray(NotForQt(0));
    ASSERT_FALSE(p.isNull());
    EXPECT_EQ(p.image.pixel(0, 0), qRgb(0, 255, 0));
}

// A cancelled waiting kills the helpers it leaves behind and keeps nothing.
TEST_F(Batch, CancelKillsTheHelpersAndKeepsNothing)
{
    SetPictureDecoderProgram(Script("hang", "echo $$ > '" + Dir() + "/pid.'$$; exec sleep 600"));
    const QDir dir(m_dir.path());
    // Cancels once both helpers run.
    struct CancelWhenStarted : CancelAtOnce
    {
        const QDir *dir = nullptr;
        void Wait(PictureBatch &batch) override
        {
            EXPECT_TRUE(rf::test::WaitFor([&] { return dir->entryList({QStringLiteral("pid.*")}).size() == 2; }));
            CancelAtOnce::Wait(batch);
        }
    } cancel;
    cancel.dir = &dir;
    {
        const auto batch = DecodePictures(Pictures(2), cancel);
        ASSERT_TRUE(batch);
        EXPECT_EQ(cancel.waits, 1);
        EXPECT_TRUE(batch->Cancelled());
        EXPECT_TRUE(globalImage::PictureFromPicArray(NotForQt(1)).skipped);
    }
    EXPECT_FALSE(globalImage::IsPictureCached(NotForQt(0)));
    EXPECT_FALSE(globalImage::IsPictureCached(NotForQt(1)));
    // Every helper that started is gone.
    EXPECT_TRUE(rf::test::WaitFor([&] { return !AnyHelperRuns(dir); }));
}

// What runs as the work's owner stops it: the work under way stops, its
// helpers end, and the threads are done when it returns (a thread still
// ending its helper at exit met the application's teardown). The threads
// then serve a later batch.
TEST_F(Batch, StoppingTheWorkStopsItsJobsAndWaitsForThem)
{
    SetPictureDecoderProgram(Script("hang", "echo $$ > '" + Dir() + "/pid.'$$; exec sleep 600"));
    const QDir dir(m_dir.path());
    BlockingPictureWait wait(600000);
    {
        PictureBatch batch(wait.Work(), Pictures(2), 0, true);
        ASSERT_TRUE(rf::test::WaitFor([&] { return dir.entryList({QStringLiteral("pid.*")}).size() == 2; }));
        wait.Work().Stop();
        EXPECT_EQ(batch.Done(), batch.Total());
        const PictureBatchResult r = batch.Collect();
        EXPECT_EQ(r.decoded, 0);
        EXPECT_EQ(r.skipped, 2);
    }
    EXPECT_FALSE(AnyHelperRuns(dir));

    SetPictureDecoderProgram(
        Script("green", "cat >/dev/null; printf 'RFPX\\001\\000\\000\\000\\001\\000\\000\\000\\000\\377\\000\\377'"));
    const auto batch = DecodePictures(Pictures(1), wait);
    ASSERT_TRUE(batch);
    EXPECT_TRUE(globalImage::IsPictureCached(NotForQt(0)));
}

// The pace the test command's timing check sets: a redraw of the page
// waits for none of its pictures, however long its host would wait, and a
// decoding stopped while it waits to start never starts its helper. At the
// program's own pace the same redraw waits for its picture. (Were the
// slowed pace to wait, the timing check would check nothing.)
TEST_F(Batch, ASlowedPaceLeavesThePagesPicturesForLater)
{
    const QString count = m_dir.filePath(QStringLiteral("count"));
    SetPictureDecoderProgram(Script("green", "echo x >> '" + QFile::encodeName(count)
                                                 + "'; cat >/dev/null; "
                                                   "printf 'RFPX\\001\\000\\000\\000\\001\\000\\000\\000\\000\\377\\000\\377'"));
    // A window's page: decoding in the background, and a long moment for
    // the pictures a redraw starts.
    struct PageHost : PictureWaitHost
    {
        PictureWork work;
        PictureWork &Work() override { return work; }
        int BudgetMs() const override { return 0; }
        void Wait(PictureBatch &) override { ADD_FAILURE() << "a redraw of the page waits without its host"; }
        int PageWaitMs() const override { return rf::test::kHungTestMs; }
    } host;
    {
        const auto slowed = rf::test::ScopedSet(CurrentDecodingPace, SetDecodingPace,
                                                DecodingPace{rf::test::kHungTestMs, 0});
        const auto batch = DecodePictures(Pictures(1), host);
        ASSERT_TRUE(batch);
        EXPECT_TRUE(globalImage::PictureFromPicArray(NotForQt(0)).skipped);
        host.work.Stop();
    }
    EXPECT_FALSE(QFile::exists(count)) << "a stopped decoding started its helper";

    const auto own = rf::test::ScopedSet(CurrentDecodingPace, SetDecodingPace, DecodingPace{});
    const auto batch = DecodePictures(Pictures(1), host);
    ASSERT_TRUE(batch);
    const Picture p = globalImage::PictureFromPicArray(NotForQt(0));
    ASSERT_FALSE(p.skipped);
    ASSERT_FALSE(p.isNull());
    EXPECT_EQ(p.image.pixel(0, 0), qRgb(0, 255, 0));
}

// Outside a batch a picture is decoded when asked for, as always; a batch
// is not started while another is current.
TEST_F(Batch, WithoutABatchPicturesDecodeWhenAskedFor)
{
    SetPictureDecoderProgram(Script("unreadable", "cat >/dev/null; exit 2"));
    const Picture p = globalImage::PictureFromPicArray(NotForQt(0));
    EXPECT_FALSE(p.skipped);
    EXPECT_TRUE(p.placeholder);

    CancelAtOnce cancel;
    const auto outer = LeaveUnread(cancel.Work(), Pictures(2));
    ASSERT_TRUE(outer);
    EXPECT_TRUE(globalImage::PictureFromPicArray(NotForQt(1)).skipped);
    EXPECT_FALSE(DecodePictures(Pictures(3), cancel));
    EXPECT_EQ(cancel.waits, 0);
}

// The answer's header is judged as soon as it arrives: a helper that claims
// a picture beyond the limit and then goes on is stopped at once, with the
// answer refused rather than timed out.
TEST_F(Batch, AnAnswerClaimingTooLargeAPictureIsRefusedAtItsHeader)
{
    SetPictureDecoderProgram(
        Script("huge", "cat >/dev/null; printf 'RFPX\\377\\377\\000\\000\\377\\377\\000\\000'; exec sleep 600"));
    const DecodeResult r = DecodeOutside(NotForQt(0));
    EXPECT_EQ(r.status, DecodeStatus::Nonsense);
}

// A Sun raster whose header claims more pixels than any picture handed back
// is refused before FreeImage reads it (the frozen-library fixture); a small
// raster still decodes.
TEST_F(Batch, ASunRasterIsJudgedByItsHeader)
{
    ASSERT_TRUE(QFile::exists(kHelper));
    SetPictureDecoderProgram(kHelper);
    if (!FreeImageRuntime::instance().available())
        GTEST_SKIP() << "FreeImage is not installed";
    const DecodeResult frozen = DecodeOutside(Fixture("freeze.ras"), QStringLiteral("freeze.ras"));
    EXPECT_EQ(frozen.status, DecodeStatus::Unreadable);

    // 4 x 2 pixels of 8 bits, no colour map, grey ramp.
    QByteArray ras;
    auto be = [&ras](uint32_t v) {
        for (int i = 3; i >= 0; --i)
            ras.append(char((v >> (8 * i)) & 0xFF));
    };
    for (uint32_t v : {0x59A66A95u, 4u, 2u, 8u, 8u, 1u, 0u, 0u})
        be(v);
    ras.append(QByteArray::fromHex("0040 80ff 0040 80ff"));
    const DecodeResult small = DecodeOutside(ras, QStringLiteral("small.ras"));
    ASSERT_EQ(small.status, DecodeStatus::Decoded) << small.detail.toStdString();
    EXPECT_EQ(small.image.size(), QSize(4, 2));
}

// The bytes of a picture are handed over as they are: the batch does not
// change the buffer the document holds.
TEST_F(Batch, PictureBytesAreNeverChanged)
{
    const QString got = m_dir.filePath(QStringLiteral("got"));
    SetPictureDecoderProgram(Script("copy", "cat > '" + QFile::encodeName(got) + "'; exit 2"));
    const QByteArray bytes = NotForQt(7);
    const QByteArray before(bytes.constData(), bytes.size());
    BlockingPictureWait wait(600000);
    DecodePictures({bytes}, wait);
    EXPECT_EQ(bytes, before);
    QFile f(got);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
}

// A picture the page asks for at its boxes' sizes is decoded into those
// copies alone, off the window's thread: the copies are the picture
// stretched as the page stretches it, handed over and kept as taken (for a
// page that asks for them again), and the picture is not kept whole. A batch that wants it whole (a print) decodes
// it whole.
TEST_F(Batch, APictureAskedForCopiesIsKeptAsThoseCopiesAlone)
{
    QImage gradient(40, 30, QImage::Format_RGB32);
    for (int y = 0; y < gradient.height(); ++y)
        for (int x = 0; x < gradient.width(); ++x)
            gradient.setPixel(x, y, qRgb(x * 6, y * 8, (x * y) % 256));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(gradient.save(&buffer, "PNG"));
    const QImage decoded = globalImage::PictureFromBytes(png).image;
    globalImage::ClearPictureCache();

    const PictureCopyForm smooth{QSize(13, 7), qRgb(255, 255, 255), true};
    const PictureCopyForm plain{QSize(13, 7), qRgb(255, 255, 255), false};
    ASSERT_NE(StretchedPicture(decoded, smooth), StretchedPicture(decoded, plain));
    BlockingPictureWait wait(600000);
    {
        const auto batch = DecodePictures({png}, wait, false, QString(), {{smooth, plain}});
        ASSERT_TRUE(batch);
        EXPECT_EQ(batch->Total(), 1);
    }
    EXPECT_FALSE(globalImage::IsPictureCached(png));
    MadeCopies &made = wait.Work().Copies();
    EXPECT_GT(made.Bytes(), 0);
    {
        // The page takes them during its next redraw.
        const auto next = LeaveUnread(wait.Work(), {png});
        for (const PictureCopyForm &form : {smooth, plain}) {
            const std::optional<QImage> copy = TakePictureCopy(png, form);
            ASSERT_TRUE(copy) << form.smooth;
            EXPECT_EQ(*copy, StretchedPicture(decoded, form)) << form.smooth;
            const std::optional<QImage> again = TakePictureCopy(png, form);
            ASSERT_TRUE(again) << form.smooth;
            EXPECT_EQ(*again, *copy) << form.smooth;
        }
        EXPECT_EQ(made.Bytes(), 0);
        EXPECT_GT(made.TakenBytes(), 0);
        EXPECT_FALSE(TakePictureCopy(png, PictureCopyForm{QSize(14, 7), qRgb(255, 255, 255), true}));
    }

    // The same picture for a print: decoded whole and kept.
    const auto whole = DecodePictures({png}, wait, false);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->Total(), 1);
    EXPECT_TRUE(globalImage::IsPictureCached(png));
    EXPECT_EQ(globalImage::PictureFromPicArray(png).image, decoded);
}
