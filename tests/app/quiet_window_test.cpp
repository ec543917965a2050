// Nothing holds the window, and no message comes out of nowhere.
// Hostile documents and settings that once held the window for good: a grid
// step far under a pixel, and a preview picture that is a FIFO (named in
// the recent-file list of the settings file, handed to NuevoReciente by
// name, or standing at a document's preview-cache path). Each runs in a
// child process of its own that the test waits for with a bound, so that a
// hang fails here instead of holding the suite.
// A page too large for a thumbnail of its size at 15 twips a pixel is saved
// (by the backup timer too) with the largest thumbnail, without a word.
#include "form_fixture.h"

#include "app/box_control.h"
#include "app/page_widget.h"
#include "app/ventanas.h"
#include "controls/picture_list_box.h"
#include "docfile/document_file.h"
#include "docfile/recent_files.h"
#include "docfile/thumbnails.h"
#include "platform/dispatch.h"
#include "tests/support/child_run.h"
#include "windows/open_dialog.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>

#include <sys/stat.h>
#include <sys/types.h>

namespace {

// A FIFO at `path` with no writer: reading it waits for one.
bool MakeFifo(const QString &path)
{
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

// The tests that run in the child process.
class InChild : public FormFixture
{
protected:
    QList<QAction *> RecentItems(Form1 &form) const
    {
        QList<QAction *> items;
        for (int i = 0; i < rf::kRecentCount; ++i)
            items << form.MenuItem(QStringLiteral("mRa(%1)").arg(i));
        return items;
    }
    // An empty diagram saved as plan.qzm in a folder of the test's, and a
    // FIFO beside it.
    void SetUp() override
    {
        FormFixture::SetUp();
        if (!rf::test::InChildRun())
            return;
        rf::Document d;
        d.ResetDefault();
        m_plan = QDir::cleanPath(m_dir.filePath(QStringLiteral("plan.qzm")));
        ASSERT_TRUE(rf::GuardarEsquema(d, m_plan, false, {}));
        m_fifo = m_dir.filePath(QStringLiteral("preview.bmp"));
        ASSERT_TRUE(MakeFifo(m_fifo));
    }

    QTemporaryDir m_dir;
    QString m_plan;
    QString m_fifo;
};

void ExpectChildPasses(const char *test)
{
    const rf::test::ChildRun run = rf::test::RunTestInChild(QString::fromLatin1(test));
    EXPECT_TRUE(run.finished) << test << " still ran at the ceiling: it hangs";
    EXPECT_TRUE(run.passed) << run.output.toStdString();
}

} // namespace

// ---------------------------------------------------------------- the grid

// A grid step under a pixel puts a dot on every pixel: the page opens at
// once, black where no box covers it, with the steps kept as the document
// gave them; a drag with the grid on moves the box by what the pointer
// moved (every position is on so fine a grid).
TEST_F(InChild, TinyGridStepsOpenFromTheCommandLine)
{
    RF_CHILD_ONLY();
    for (const double step : {1e-7, 1e-300}) {
        SCOPED_TRACE(step);
        QTemporaryDir dir;
        rf::Document d;
        d.ResetDefault();
        d.Grid = true;
        d.GridP = true;
        d.GridX = step;
        d.GridY = step;
        const QString path = QDir::cleanPath(dir.filePath(QStringLiteral("rejilla.qzm")));
        ASSERT_TRUE(rf::GuardarEsquema(d, path, false, {}));

        auto form = Started(path);
        rf::Document &doc = form->doc();
        ASSERT_EQ(doc.NombreActual, path);
        EXPECT_EQ(doc.GridX, step);
        EXPECT_EQ(doc.GridY, step);
        const QImage &page = form->cont()->Image();
        EXPECT_EQ(page.pixel(page.width() - 2, page.height() - 2) & 0xFFFFFF, 0u);
        EXPECT_EQ(page.pixel(page.width() / 2 + 1, page.height() - 3) & 0xFFFFFF, 0u);

        PageWidget *surface = form->cont();
        const QPoint at = form->cuadro(0)->pos() + QPoint(10, 10);
        const float left = doc.Box(0).Left;
        const float top = doc.Box(0).Top;
        QTest::mousePress(surface, Qt::LeftButton, {}, at);
        const QPoint to = at + QPoint(10, 3);  // 150 x 45 twips
        QMouseEvent move(QEvent::MouseMove, QPointF(to), QPointF(surface->mapToGlobal(to)), Qt::NoButton,
                         Qt::LeftButton, {});
        QApplication::sendEvent(surface, &move);
        EXPECT_FLOAT_EQ(doc.Box(0).Left, left + 150);
        EXPECT_FLOAT_EQ(doc.Box(0).Top, top + 45);
        QTest::mouseRelease(surface, Qt::LeftButton, {}, to);
        EXPECT_TRUE(std::isfinite(doc.Box(0).Left) && std::isfinite(doc.Box(0).Top));
        EXPECT_EQ(doc.GridX, step);
        EXPECT_TRUE(m_messages->log().isEmpty()) << m_messages->log().value(0).text.toStdString();
    }
}

TEST(Quiet, ADocumentWithATinyGridStepOpens)
{
    ExpectChildPasses("InChild.TinyGridStepsOpenFromTheCommandLine");
}

// ---------------------------------------------------------------- previews

// The recent-file list of the settings file names a FIFO as an entry's
// preview: the program starts, and the item reads the file name.
TEST_F(InChild, AFifoPreviewInTheSettingsGivesNoPicture)
{
    RF_CHILD_ONLY();
    SetIni("recent", "0", rf::RecentEntryText(rf::RecentFileEntry{m_plan, m_fifo}));

    auto form = Started();
    const QList<QAction *> items = RecentItems(*form);
    ASSERT_NE(items.value(0), nullptr);
    EXPECT_EQ(items[0]->text(), QStringLiteral("plan.qzm"));
    EXPECT_TRUE(items[0]->icon().isNull());
    EXPECT_EQ(items[0]->property("Tag").toString(), m_plan);
}

TEST(Quiet, AFifoPreviewInTheSettingsFile)
{
    ExpectChildPasses("InChild.AFifoPreviewInTheSettingsGivesNoPicture");
}

// NuevoReciente by name with a FIFO, a device or a folder as the preview
// enters the document without a picture; a real picture still shows.
TEST_F(InChild, NuevoRecienteByNameWithAFifoPreviewGivesNoPicture)
{
    RF_CHILD_ONLY();
    const QString picture = m_dir.filePath(QStringLiteral("real.png"));
    QImage img(120, 90, QImage::Format_RGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(img.save(picture));

    auto form = Started();
    const QList<QAction *> items = RecentItems(*form);
    for (const QString &preview : {m_fifo, QStringLiteral("/dev/zero"), m_dir.path()}) {
        rf::Dispatch::call(form.get(), QStringLiteral("NuevoReciente"), {m_plan, preview});
        EXPECT_EQ(items[0]->text(), QStringLiteral("plan.qzm")) << preview.toStdString();
        EXPECT_TRUE(items[0]->icon().isNull()) << preview.toStdString();
    }
    rf::Dispatch::call(form.get(), QStringLiteral("NuevoReciente"), {m_plan, picture});
    EXPECT_TRUE(items[0]->text().isEmpty());
    EXPECT_FALSE(items[0]->icon().isNull());
    // The FIFO entries below it stay without a picture.
    EXPECT_TRUE(items[1]->icon().isNull());
}

TEST(Quiet, AFifoPreviewHandedToNuevoRecienteByName)
{
    ExpectChildPasses("InChild.NuevoRecienteByNameWithAFifoPreviewGivesNoPicture");
}

// A FIFO at the preview-cache path of a document: the open window lists the
// document, a click on it shows no preview, and opening it enters it in the
// recent list without a picture.
TEST_F(InChild, AFifoAtThePreviewCachePathIsNoPreview)
{
    RF_CHILD_ONLY();
    auto form = Started();
    const QString cache = form->GenerarMiniatura(m_plan, true);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(cache).path()));
    ASSERT_TRUE(MakeFifo(cache));

    form->doc().UltimaRuta = m_dir.path();
    form->MenuItem(QStringLiteral("mAbrir"))->trigger();
    auto *op = qobject_cast<rf::OpenDialog *>(rf::Ventanas::Find(QStringLiteral("op")));
    ASSERT_NE(op, nullptr);
    int index = -1;
    for (int i = 0; i <= op->files()->ListCount(); ++i)
        if (op->files()->list(i) == QStringLiteral("plan.qzm"))
            index = i;
    ASSERT_GE(index, 0);
    op->files()->setSelected(index);
    op->files_Click();
    EXPECT_TRUE(op->RutaPreview().isEmpty());
    EXPECT_TRUE(op->image1_Click());
    EXPECT_EQ(form->doc().NombreActual, m_plan);
    const rf::RecentFileEntry first = rf::LeerRecientes().value(0);
    EXPECT_EQ(first.path, m_plan);
    EXPECT_TRUE(first.thumb.isEmpty());
    EXPECT_EQ(RecentItems(*form)[0]->text(), QStringLiteral("plan.qzm"));
}

TEST(Quiet, AFifoAtThePreviewCachePath)
{
    ExpectChildPasses("InChild.AFifoAtThePreviewCachePathIsNoPreview");
}

// ---------------------------------------------------------------- thumbnails

using Quietly = FormFixture;

// With the delivered settings (no thumbnail size: the page's size) a page
// wider and taller than the largest thumbnail at 15 twips a pixel: the
// backup timer and a save write the thumbnail with each side kept to the
// limit on its own, and nothing is said.
TEST_F(Quietly, ALargePageGetsTheLargestThumbnailAndNoMessage)
{
    auto form = Started();
    for (const QSizeF page : {QSizeF(100000, 7095), QSizeF(7095, 100000), QSizeF(90000, 80000)}) {
        SCOPED_TRACE(page.width());
        form->doc().SetContSize(float(page.width()), float(page.height()));
        QFile::remove(Form1::BackupPath());
        form->CopiaSeguridad_Timer();
        const QImage backup = form->GetStdThumbnail(Form1::BackupPath());
        ASSERT_FALSE(backup.isNull());
        const QSize want(std::min(rf::kMaxThumbnailSide, int(std::lround(form->doc().ContWidth() / 15))),
                         std::min(rf::kMaxThumbnailSide, int(std::lround(form->doc().ContHeight() / 15))));
        EXPECT_EQ(backup.size(), want);
        EXPECT_TRUE(backup.width() == rf::kMaxThumbnailSide || backup.height() == rf::kMaxThumbnailSide);

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("grande.qzm"));
        form->GuardarEsquema(path, true);
        EXPECT_EQ(form->GetStdThumbnail(path).size(), want);
    }
    EXPECT_TRUE(m_messages->log().isEmpty()) << m_messages->log().value(0).text.toStdString();
}
