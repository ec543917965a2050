// Hostile paths and sizes: devices, pipes and huge files are never read,
// pages beyond the limits are refused with a message, and the background
// picture is read once while it stays the same on disk.
#include "docfile/document_file.h"
#include "docfile/thumbnails.h"
#include "docfile/undo.h"
#include "export/flatten.h"
#include "model/document.h"
#include "tests/support/scripted_messages.h"
#include "platform/paths.h"
#include "tests/support/load_hooks.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace rf;

namespace {

QString Fifo(const QTemporaryDir &dir)
{
    const QString path = dir.filePath(QStringLiteral("pipe.qzm"));
    EXPECT_EQ(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    return path;
}

} // namespace

TEST(HostileFiles, DevicesPipesAndHugeFilesAreNeverRead)
{
    QTemporaryDir dir;
    const QString fifo = Fifo(dir);
    // 300 MB, sparse: refused by its size before anything is read.
    const QString huge = dir.filePath(QStringLiteral("huge.qzm"));
    {
        QFile f(huge);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("ramifloxia-binary\r\n");
        ASSERT_TRUE(f.resize(300LL * 1024 * 1024));
    }
    // Nothing here is read: a read of the pipe waits for a writer that never
    // comes and a read of the device to its end never ends, so such a fault
    // shows as a hung test.
    for (const QString &p : {QStringLiteral("/dev/zero"), fifo, huge}) {
        QString why;
        EXPECT_TRUE(ReadFile(p, &why).isEmpty()) << p.toStdString();
        EXPECT_FALSE(why.isEmpty()) << p.toStdString();
        if (p != huge) { // IsBinary looks at the first line only
            EXPECT_FALSE(IsBinary(p)) << p.toStdString();
        }
        Document current, out;
        const LoadResult r = LeerEsquema(p, current, &out);
        EXPECT_TRUE(r == LoadResult::CannotOpen || r == LoadResult::TooLarge) << p.toStdString();
    }
    Document current, out;
    EXPECT_EQ(LeerEsquema(huge, current, &out), LoadResult::TooLarge);
}

TEST(HostileFiles, APageBeyondTheLimitsIsRefused)
{
    QTemporaryDir dir;
    // A page of 1.5e6 twips (100 000 pixels a side).
    Document big;
    big.SetContSize(8535, 7095);
    PropertyBag bag;
    ASSERT_TRUE(DiagramBag(big, nullptr, &bag));
    bag.WriteProperty(QStringLiteral("contwidth"), QVariant::fromValue<float>(1.5e6f));
    const QString pagePath = dir.filePath(QStringLiteral("page.qzm"));
    ASSERT_TRUE(SaveFile(pagePath, FrameDiagram(bag)));

    {
        Document current, out;
        QString why;
        EXPECT_EQ(LeerEsquema(pagePath, current, &out, &why), LoadResult::TooLarge);
        EXPECT_FALSE(why.isEmpty());
    }
    // The loader tells the user and leaves the diagram alone.
    auto script = std::make_shared<ScriptedMessages>();
    ScopedMessageHandler guard{script};
    Document doc;
    doc.SetBoxValue(0, BoxProp::Caption, QStringLiteral("kept"));
    EXPECT_EQ(CargarEsquema(doc, pagePath, 0, LoadHooks()), LoadResult::TooLarge);
    EXPECT_EQ(doc.Box(0).Caption, QStringLiteral("kept"));
    EXPECT_EQ(script->log().size(), 1);

    // Growing the page never passes the limits.
    Document grown;
    grown.SetContSize(1.5e6f, 1.5e6f);
    EXPECT_TRUE(PageSizeFits(grown.ContWidth(), grown.ContHeight()));
    EXPECT_LE(grown.ContWidth(), kMaxPageTwips);
}

TEST(HostileFiles, BackgroundPathsThatAreNoRegularFileWriteNothing)
{
    QTemporaryDir dir;
    const QString fifo = Fifo(dir);
    for (const QString &p : {QStringLiteral("/dev/zero"), fifo, dir.path()}) {
        Document doc;
        doc.ImgFondoRuta = p;
        PropertyBag bag;
        ASSERT_TRUE(DiagramBag(doc, nullptr, &bag));
        EXPECT_FALSE(bag.Contains(QStringLiteral("imgfondoarray"))) << p.toStdString();
    }
}

TEST(HostileFiles, HugeThumbnailSizesAreRefusedBeforeAnythingIsDrawn)
{
    EXPECT_TRUE(ThumbnailSizeFits(QSize(kMaxThumbnailSide, 10)));
    EXPECT_FALSE(ThumbnailSizeFits(QSize(65535, 65535)));
    EXPECT_FALSE(ThumbnailSizeFits(QSize(kMaxThumbnailSide + 1, 10)));
    EXPECT_TRUE(EncodeThumbnail(QImage(10, 10, QImage::Format_RGB32), QSize(65535, 65535), 75).isEmpty());
}

TEST(HostileFiles, SnapshotsLiveInAPrivateFolderOrNowhere)
{
    UndoHistory undo;
    const QString folder = undo.Folder();
    ASSERT_FALSE(folder.isEmpty());
    EXPECT_NE(QFileInfo(folder).absolutePath(), QFileInfo(Paths::systemTempFolder()).absoluteFilePath());
    EXPECT_TRUE(folder.startsWith(Paths::instanceTempFolder() + QLatin1Char('/')));
    Document doc;
    ASSERT_TRUE(undo.Crear(doc));
    EXPECT_TRUE(QFile::exists(undo.LevelPath(doc.NivelUndo)));
    undo.Borrar(doc);
    EXPECT_FALSE(QFile::exists(undo.LevelPath(1)));
}
