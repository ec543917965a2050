// Pictures decoded outside the program: the helper process answers pixels;
// a helper that crashes, hangs or answers nonsense gives the placeholder
// picture with an error, and the program goes on.
#include "pictures/freeimage_runtime.h"
#include "pictures/picture_decoder.h"
#include "pictures/picture_loader.h"
#include "tests/support/stand_in_decoder.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <ostream>

#include <signal.h>

using namespace rf::pictures;

namespace {

const QString kHelper = QStringLiteral(RAMIFLOXIA_BUILD_DIR "/ramifloxia-picdecode");

QByteArray Fixture(const char *name)
{
    QFile f(QStringLiteral(RAMIFLOXIA_SOURCE_DIR "/tests/pictures/fixtures/") + QLatin1String(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Bytes no Qt reader takes, so they go to the helper: a PSD signature.
QByteArray NotForQt()
{
    QByteArray b("8BPS");
    b.append(QByteArray(60, '\x01'));
    return b;
}

class Decoder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetPictureDecoderProgram(kHelper);
        globalImage::ClearPictureCache();
    }
    void TearDown() override
    {
        SetPictureDecoderProgram(QString());
        globalImage::ClearPictureCache();
    }
    // A stand-in helper: a shell script with the given body.
    QString Script(const char *name, const QByteArray &body) { return rf::test::StandInHelper(m_dir, name, body); }
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(Decoder, TheHelperHandsBackThePixels)
{
    ASSERT_TRUE(QFile::exists(kHelper));
    const DecodeResult r = DecodeOutside(Fixture("sample.pcx"), QStringLiteral("sample.pcx"));
    ASSERT_EQ(r.status, DecodeStatus::Decoded) << r.detail.toStdString();
    EXPECT_EQ(r.image.size(), QSize(20, 10));

    // Unreadable bytes: a plain "no picture" answer.
    EXPECT_EQ(DecodeOutside(NotForQt()).status, DecodeStatus::Unreadable);
}

TEST_F(Decoder, CrashHangAndNonsenseGiveThePlaceholderAndOneError)
{
    struct Case
    {
        const char *name;
        QByteArray body;
        DecodeStatus status;
    } cases[] = {
        {"crash", "cat >/dev/null; kill -SEGV $$", DecodeStatus::Crashed},
        {"abort", "cat >/dev/null; exit 9", DecodeStatus::Crashed},
        {"garbage", "cat >/dev/null; echo garbage", DecodeStatus::Nonsense},
        // Claims 2 x 2 pixels and sends 3 bytes.
        {"short", "cat >/dev/null; printf 'RFPX\\002\\000\\000\\000\\002\\000\\000\\000abc'", DecodeStatus::Nonsense},
        // Claims a picture beyond the limit.
        {"huge", "cat >/dev/null; printf 'RFPX\\377\\377\\000\\000\\377\\377\\000\\000'", DecodeStatus::Nonsense},
        {"missing", "", DecodeStatus::NoHelper},
    };
    for (const Case &c : cases) {
        const QString program = c.body.isEmpty() ? m_dir.filePath(QStringLiteral("none")) : Script(c.name, c.body);
        SetPictureDecoderProgram(program);
        globalImage::ClearPictureCache();
        const DecodeResult r = DecodeOutside(NotForQt());
        EXPECT_EQ(r.status, c.status) << c.name;
        EXPECT_TRUE(r.image.isNull()) << c.name;

        // Through the box-picture route: the placeholder and an error the
        // renderer reports once.
        const Picture p = globalImage::PictureFromPicArray(NotForQt());
        EXPECT_TRUE(p.placeholder) << c.name;
        EXPECT_NE(p.errorNumber, kNoError) << c.name;
    }
}

// A helper that reads none of a large picture and ends: the bytes it never
// took are dropped without a signal to the program, and its answer counts.
// (The helper is started without forking the program, whose threads run.)
TEST_F(Decoder, AHelperThatEndsWithoutReadingIsHeardOut)
{
    QByteArray large = NotForQt();
    large.append(QByteArray(16 << 20, '\x55'));
    SetPictureDecoderProgram(Script("deaf", "exit 2"));
    EXPECT_EQ(DecodeOutside(large).status, DecodeStatus::Unreadable);
    SetPictureDecoderProgram(Script("deaf_green",
                                    "printf 'RFPX\\001\\000\\000\\000\\001\\000\\000\\000\\000\\377\\000\\377'"));
    const DecodeResult r = DecodeOutside(large);
    ASSERT_EQ(r.status, DecodeStatus::Decoded) << r.detail.toStdString();
    EXPECT_EQ(r.image.pixel(0, 0), qRgb(0, 255, 0));
}

TEST_F(Decoder, NamesAndBytesNeverReachAShell)
{
    // The helper gets the file name as one argument: quotes, semicolons and
    // spaces stay in it.
    const QString out = m_dir.filePath(QStringLiteral("args"));
    SetPictureDecoderProgram(Script("args", "cat >/dev/null; for a in \"$@\"; do echo \"$a\"; done > '"
                                                + out.toLocal8Bit() + "'; exit 2"));
    DecodeOutside(NotForQt(), QStringLiteral("/x/a'b; touch pwned \".tga"));
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray args = f.readAll();
    EXPECT_TRUE(args.contains("--name\na'b; touch pwned \".tga\n")) << args.constData();
    EXPECT_FALSE(QFile::exists(QStringLiteral("pwned")));
}

// Pictures that trouble the decoder, whatever way the helper fails on them
// (it crashes, hangs, refuses, or a FreeImage build does any of these on a
// damaged file): the program gets no picture, the box gets the placeholder
// and one error, a hung helper is killed at the time limit, the failure is
// kept so the same bytes do not start a helper again, and the next picture
// decodes in the same helper. (The real library on a damaged file may also
// answer a picture of its own making: that answer is kept the same way.)
namespace {

struct Trouble
{
    const char *name;
    // A fixture file, or empty for bytes no reader takes.
    const char *fixture;
    // What a stand-in helper does on these bytes (any other picture it hands
    // to the real helper); empty for the real helper.
    const char *standIn;
};

void PrintTo(const Trouble &t, std::ostream *os)
{
    *os << t.name;
}

class TroublingPicture : public Decoder, public ::testing::WithParamInterface<Trouble>
{
};

} // namespace

TEST_P(TroublingPicture, CostsOnlyThatPicture)
{
    const Trouble &t = GetParam();
    ASSERT_TRUE(QFile::exists(kHelper));
    const QByteArray bytes = *t.fixture ? Fixture(t.fixture) : NotForQt();
    ASSERT_FALSE(bytes.isEmpty());
    const QString starts = m_dir.filePath(QStringLiteral("starts"));
    const QString pid = m_dir.filePath(QStringLiteral("pid"));
    if (*t.standIn) {
        // The stand-in logs each start and its process number, and fails
        // only on exactly these bytes.
        const QString bad = m_dir.filePath(QStringLiteral("bad"));
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        const QString in = m_dir.filePath(QStringLiteral("in"));
        auto q = [](const QString &path) { return "'" + path.toLocal8Bit() + "'"; };
        SetPictureDecoderProgram(Script("standin", "echo start >> " + q(starts) + "; echo $$ > " + q(pid) + "; cat > "
                                                       + q(in) + "; if cmp -s " + q(in) + " " + q(bad) + "; then "
                                                       + t.standIn + "; fi; exec " + q(kHelper) + " \"$@\" < "
                                                       + q(in)));
    }

    const Picture p = globalImage::PictureFromPicArray(bytes, QString::fromLatin1(t.fixture));
    const bool told =
        p.placeholder && p.image == PlaceholderPicture() && p.errorNumber != kNoError && !p.errorText.isEmpty();
    if (*t.standIn) {
        EXPECT_TRUE(told) << p.errorNumber << " " << p.errorText.toStdString();
    } else {
        // The real library's answer is its own: on the damaged PSD the
        // installed FreeImage reads past the damaged data and mostly
        // crashes, but now and then (a few runs in a thousand, whatever the
        // machine's load) it answers a 1 x 1 picture instead. Either answer
        // is taken as it is; the box is never left with neither a picture
        // nor a word.
        EXPECT_TRUE(told || p.decoded()) << p.errorNumber << " " << p.errorText.toStdString() << " "
                                         << p.image.width() << " x " << p.image.height();
    }
    if (*t.standIn) {
        // The helper is gone, a hung one too: killed at the time limit.
        QFile f(pid);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const pid_t helper = pid_t(f.readAll().trimmed().toLong());
        ASSERT_GT(helper, 0);
        const int alive = ::kill(helper, 0);
        const int why = errno;
        EXPECT_EQ(alive, -1);
        EXPECT_EQ(why, ESRCH);
    }

    // Asked again (the next redraw), the answer is the one kept: no helper
    // runs for these bytes again.
    const Picture again = globalImage::PictureFromPicArray(bytes, QString::fromLatin1(t.fixture));
    EXPECT_EQ(again.placeholder, p.placeholder);
    EXPECT_EQ(again.errorNumber, p.errorNumber);
    EXPECT_EQ(again.image, p.image);

    // The next picture decodes, through the same helper.
    const Picture next = globalImage::PictureFromPicArray(Fixture("sample.pcx"), QStringLiteral("sample.pcx"));
    EXPECT_FALSE(next.placeholder) << next.errorText.toStdString();
    EXPECT_EQ(next.image.size(), QSize(20, 10));
    if (*t.standIn) {
        QFile f(starts);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll().count('\n'), 2);  // the troubling picture once, the next one
    }
}

INSTANTIATE_TEST_SUITE_P(
    Decoder, TroublingPicture,
    ::testing::Values(Trouble{"HelperCrashes", "", "kill -SEGV $$"}, Trouble{"HelperHangs", "", "exec sleep 600"},
                      Trouble{"HelperRefuses", "", "exit 2"}, Trouble{"HelperAnswersNonsense", "", "echo garbage; exit 0"},
                      // A 42-byte PSD (one channel of 1 x 1 pixel, RLE, its
                      // row counts cut off) that crashed a FreeImage build.
                      Trouble{"DamagedPsd", "crash_rle.psd", ""},
                      // A 34-byte Sun raster (2^30 x 1 pixels of 8 bits, a
                      // colour map claimed 4 GiB long) that kept a FreeImage
                      // build busy at full CPU.
                      Trouble{"HostileSunRaster", "freeze.ras", ""}),
    [](const ::testing::TestParamInfo<Trouble> &info) { return std::string(info.param.name); });

// Sides whose product passes 2^63: 3037390391 x 3036610659 wraps round to a
// negative pixel count and, times four, to 7444 bytes, so an answer of
// 12 + 7444 bytes used to pass the size check.
TEST(DecoderAnswer, SizesWhoseProductOverflowsAreRefused)
{
    auto answer = [](quint32 w, quint32 h, qsizetype pixelBytes) {
        QByteArray a(decoder::kMagic, 4);
        for (quint32 v : {w, h})
            for (int i = 0; i < 4; ++i)
                a.append(char((v >> (8 * i)) & 0xff));
        a.append(QByteArray(pixelBytes, '\x7f'));
        return a;
    };
    struct Case { quint32 w, h; qsizetype bytes; DecodeStatus status; };
    const Case cases[] = {
        {3037390391u, 3036610659u, 7444, DecodeStatus::Nonsense},
        {0xffffffffu, 0xffffffffu, 4, DecodeStatus::Nonsense},
        {2, 3, 24, DecodeStatus::Decoded},
    };
    for (const Case &c : cases) {
        const DecodeResult r = ParseDecoderAnswer(answer(c.w, c.h, c.bytes));
        EXPECT_EQ(r.status, c.status) << c.w << " x " << c.h;
        if (c.status == DecodeStatus::Decoded) {
            EXPECT_EQ(r.image.size(), QSize(int(c.w), int(c.h)));
        }
    }
}
