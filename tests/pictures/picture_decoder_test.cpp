// Pictures decoded outside the program: the helper process answers pixels;
// a helper that crashes, hangs or answers nonsense gives the placeholder
// picture with an error, and the program goes on.
#include "pictures/freeimage_runtime.h"
#include "pictures/picture_decoder.h"
#include "pictures/picture_loader.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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
    QString Script(const char *name, const QByteArray &body)
    {
        const QString path = m_dir.filePath(QLatin1String(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n" + body + "\n");
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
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

TEST_F(Decoder, AHelperThatHangsIsKilledAfterTheTimeout)
{
    SetPictureDecoderProgram(Script("hang", "exec sleep 600"));
    QElapsedTimer t;
    t.start();
    const Picture p = globalImage::PictureFromPicArray(NotForQt());
    EXPECT_TRUE(p.placeholder);
    EXPECT_EQ(p.errorNumber, kErrInvalidPicture);
    EXPECT_LT(t.elapsed(), decoder::kTimeoutMs + 5000);
    // The result is kept: the same bytes do not start the helper again.
    t.restart();
    EXPECT_TRUE(globalImage::PictureFromPicArray(NotForQt()).placeholder);
    EXPECT_LT(t.elapsed(), 1000);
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

// A 42-byte PSD (one channel of 1 x 1 pixel, RLE, its row counts cut off)
// makes this FreeImage build crash: the helper dies, the program gets the
// placeholder and one error, and goes on decoding in a new helper.
TEST_F(Decoder, APictureThatCrashesFreeImageCostsOnlyTheHelper)
{
    ASSERT_TRUE(QFile::exists(kHelper));
    const QByteArray crash = Fixture("crash_rle.psd");
    ASSERT_EQ(crash.size(), 42);
    const DecodeResult r = DecodeOutside(crash, QStringLiteral("crash_rle.psd"));
    EXPECT_EQ(r.status, DecodeStatus::Crashed) << r.detail.toStdString();
    EXPECT_TRUE(r.image.isNull());

    const Picture p = globalImage::PictureFromPicArray(crash);
    EXPECT_TRUE(p.placeholder);
    EXPECT_NE(p.errorNumber, kNoError);

    // The next picture is decoded as ever.
    EXPECT_EQ(DecodeOutside(Fixture("sample.pcx"), QStringLiteral("sample.pcx")).status, DecodeStatus::Decoded);
}

// A 34-byte Sun raster (2^30 x 1 pixels of 8 bits, a colour map claimed
// 4 GiB long) keeps this FreeImage build busy at full CPU: the helper now
// refuses it by the size its header claims; otherwise its own CPU limit or
// the timeout ends it. The program gets the "no picture" answer (the
// placeholder) within the timeout.
TEST_F(Decoder, APictureThatFreezesFreeImageCostsOnlyTheHelper)
{
    ASSERT_TRUE(QFile::exists(kHelper));
    const QByteArray freeze = Fixture("freeze.ras");
    ASSERT_EQ(freeze.size(), 34);
    QElapsedTimer t;
    t.start();
    const DecodeResult r = DecodeOutside(freeze, QStringLiteral("freeze.ras"));
    EXPECT_TRUE(r.status == DecodeStatus::Unreadable || r.status == DecodeStatus::Crashed
                || r.status == DecodeStatus::TimedOut)
        << int(r.status);
    EXPECT_TRUE(r.image.isNull());
    EXPECT_LT(t.elapsed(), decoder::kTimeoutMs + 5000);
}
