// The SANE layer and the two scanner calls over it, against SANE's test
// device; scanimage with the same settings gives the reference picture.
#include "sane_test_device.h"
#include "twain_plugin/sane_access.h"
#include "twain_plugin/twain_calls.h"
#include "tests/support/scoped_global.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace qzmtwain;

namespace {

using Options = QMap<QString, QString>;

struct FrameCase
{
    const char *name;
    Options options;          // our scan
    Options referenceOptions; // scanimage's scan (it cannot write every kind)
    int tolerance = 0;        // 16-bit samples: the reader rounds, we cut
};

QByteArray FileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Guards the conversion of every frame kind SANE sends (grey, one-bit,
// 16-bit, interleaved colour, three-pass colour, unknown line count) into
// the picture the device meant.
TEST(SaneAccess, EveryFrameKindGivesTheDevicesPicture)
{
    const Options colour = {{"mode", "Color"}, {"test-picture", "\"Color pattern\""}};
    const Options grid = {{"mode", "Gray"}, {"test-picture", "\"Grid\""}};
    const Options colour16 = {{"mode", "Color"}, {"depth", "16"}, {"test-picture", "\"Color pattern\""}};
    const FrameCase cases[] = {
        {"grey grid", grid, grid},
        {"colour pattern", colour, colour},
        // scanimage writes neither one-bit nor three-pass frames as PNM:
        // the same pattern in 8-bit single-pass form is the reference.
        {"one-bit grid", {{"mode", "Gray"}, {"depth", "1"}, {"test-picture", "\"Grid\""}}, grid},
        {"three-pass colour",
         {{"mode", "Color"}, {"three-pass", "true"}, {"test-picture", "\"Color pattern\""}}, colour},
        {"16-bit colour", colour16, colour16, 1},
        {"16-bit grey grid", {{"mode", "Gray"}, {"depth", "16"}, {"test-picture", "\"Grid\""}}, grid},
        // Lines unknown until the end of the data.
        {"hand scanner", {{"hand-scanner", "true"}, {"test-picture", "\"Grid\""}},
         {{"hand-scanner", "true"}, {"test-picture", "\"Grid\""}}},
    };
    for (const FrameCase &c : cases) {
        SCOPED_TRACE(c.name);
        QImage reference;
        {
            SaneTestDevice dev(c.referenceOptions);
            reference = SaneTestDevice::Reference();
        }
        ASSERT_FALSE(reference.isNull());
        SaneTestDevice dev(c.options);
        QImage ours;
        QString detail;
        ASSERT_EQ(SaneAccess::acquire(QString(), &ours, &detail), SaneResult::Ok) << detail.toStdString();
        EXPECT_TRUE(SamePixels(ours, reference, c.tolerance)) << ours.width() << "x" << ours.height() << " vs "
                                                  << reference.width() << "x" << reference.height();
    }
}

// One-bit colour has a pattern of its own that scanimage cannot write: its
// bars must come out in full primaries at the size of the 8-bit scan.
TEST(SaneAccess, OneBitColourGivesFullPrimaries)
{
    QSize size;
    {
        SaneTestDevice dev({{"mode", "Color"}, {"test-picture", "\"Color pattern\""}});
        size = SaneTestDevice::Reference().size();
    }
    SaneTestDevice dev({{"mode", "Color"}, {"depth", "1"}, {"test-picture", "\"Color pattern\""}});
    QImage ours;
    ASSERT_EQ(SaneAccess::acquire(QString(), &ours), SaneResult::Ok);
    EXPECT_EQ(ours.size(), size);
    const QImage rgb = ours.convertToFormat(QImage::Format_RGB32);
    QSet<QRgb> colours;
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x)
            colours.insert(rgb.pixel(x, y) & 0xffffff);
    for (const QRgb c : colours)
        for (int shift : {0, 8, 16})
            EXPECT_TRUE(((c >> shift) & 0xff) == 0 || ((c >> shift) & 0xff) == 0xff) << std::hex << c;
    EXPECT_TRUE(colours.contains(0xff0000));
    EXPECT_TRUE(colours.contains(0x000000));
}

TEST(SaneAccess, ListsTheTestDevicesAndOnlyThem)
{
    SaneTestDevice dev;
    QList<SaneDeviceInfo> list;
    ASSERT_EQ(SaneAccess::devices(&list), SaneResult::Ok);
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].name, QStringLiteral("test:0"));
    EXPECT_EQ(list[1].name, QStringLiteral("test:1"));
}

// Guards that every refusal is told apart and gives no picture. (Read
// errors of the test backend are not used: cancelling a scan whose reads
// failed can hang in that backend's reader thread.)
TEST(SaneAccess, FailuresAreToldApart)
{
    QImage img;
    {
        SaneTestDevice dev;
        EXPECT_EQ(SaneAccess::acquire(QStringLiteral("test:99"), &img), SaneResult::NoDevice);
    }
    {
        SaneTestDevice dev({}, false);  // SANE there, no backend listed
        QList<SaneDeviceInfo> list;
        EXPECT_EQ(SaneAccess::devices(&list), SaneResult::Ok);
        EXPECT_TRUE(list.isEmpty());
        EXPECT_EQ(SaneAccess::acquire(QString(), &img), SaneResult::NoDevice);
    }
    {
        SaneTestDevice dev;
        {
            const auto missing = rf::test::ScopedSet(SaneAccess::libraryName, SaneAccess::setLibraryName,
                                                     QStringLiteral("libsane-not-installed.so.9"));
            QList<SaneDeviceInfo> list;
            EXPECT_FALSE(SaneAccess::available());
            EXPECT_EQ(SaneAccess::devices(&list), SaneResult::NoLibrary);
            EXPECT_EQ(SaneAccess::acquire(QString(), &img), SaneResult::NoLibrary);
        }
        EXPECT_TRUE(SaneAccess::available());
    }
}

// Guards the file the window inserts: a BMP that a reader other than ours
// (ImageMagick) decodes to the device's picture, replaced only by a
// complete new picture.
TEST(TwainCalls, AcquireWritesTheDevicesPictureAsBmpAndAFailureKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("scan.bmp"));
    TWAIN_SetCurrentSource(QString());
    {
        SaneTestDevice dev({{"mode", "Color"}, {"test-picture", "\"Color pattern\""}});
        const QImage reference = SaneTestDevice::Reference();
        ASSERT_EQ(TWAIN_AcquireToFilename(nullptr, path), TwainOk);
        const QByteArray bytes = FileBytes(path);
        EXPECT_TRUE(bytes.startsWith("BM"));
        QProcess magick;
        magick.start(QStringLiteral("convert"), {path, QStringLiteral("ppm:-")});
        ASSERT_TRUE(magick.waitForFinished(60000));
        EXPECT_TRUE(SamePixels(QImage::fromData(magick.readAllStandardOutput(), "PPM"), reference));
    }
    const QByteArray before = FileBytes(path);
    {
        SaneTestDevice dev({}, false);
        EXPECT_EQ(TWAIN_AcquireToFilename(nullptr, path), TwainNoDevice);
    }
    EXPECT_EQ(FileBytes(path), before);
    {
        SaneTestDevice dev;
        EXPECT_EQ(TWAIN_AcquireToFilename(nullptr, dir.filePath(QStringLiteral("no/such/folder/scan.bmp"))),
                  TwainFileFailed);
        // A FIFO, or a device reached through a link, is no file to replace.
        const QString fifo = dir.filePath(QStringLiteral("fifo.bmp"));
        ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        const QString device = dir.filePath(QStringLiteral("null.bmp"));
        ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), device));
        for (const QString &target : {fifo, device}) {
            EXPECT_EQ(TWAIN_AcquireToFilename(nullptr, target), TwainFileFailed) << target.toStdString();
            EXPECT_FALSE(QFileInfo(target).isFile()) << target.toStdString();
        }
        EXPECT_TRUE(QFileInfo(device).isSymLink());
    }
}

TEST(TwainCalls, TheChosenSourceIsTheOneAcquiredFrom)
{
    SaneTestDevice dev;
    TWAIN_SetCurrentSource(QString());
    QTimer::singleShot(0, [] {
        auto *dlg = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        ASSERT_TRUE(dlg);
        auto *list = dlg->findChild<QListWidget *>(QStringLiteral("sources"));
        ASSERT_TRUE(list);
        ASSERT_EQ(list->count(), 2);
        EXPECT_EQ(list->currentRow(), 0);
        list->setCurrentRow(1);
        dlg->accept();
    });
    EXPECT_EQ(TWAIN_SelectImageSource(nullptr, false), TwainOk);
    EXPECT_EQ(TWAIN_CurrentSource(), QStringLiteral("test:1"));
    QTemporaryDir dir;
    EXPECT_EQ(TWAIN_AcquireToFilename(nullptr, dir.filePath(QStringLiteral("scan.bmp"))), TwainOk);

    // A cancelled choice keeps the current source.
    QTimer::singleShot(0, [] {
        if (auto *dlg = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            dlg->reject();
    });
    EXPECT_EQ(TWAIN_SelectImageSource(nullptr, true), TwainCancelled);
    EXPECT_EQ(TWAIN_CurrentSource(), QStringLiteral("test:1"));
    TWAIN_SetCurrentSource(QString());
}

TEST(TwainCalls, WithoutDevicesTheChooserIsNotShown)
{
    SaneTestDevice dev({}, false);
    bool shown = false;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&shown] {
        if (auto *dlg = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            shown = true;
            dlg->reject();
        }
    });
    timer.start(0);
    EXPECT_EQ(TWAIN_SelectImageSource(nullptr, false), TwainNoDevice);
    EXPECT_FALSE(shown);
}
