// The open window `op` on a folder of documents: thumbnails and icons in
// the picture list, damaged documents with the placeholder, the thumbnail sizes, the
// preview window, opening (and the recent list it feeds), the layout, and a
// picture of the whole dialog for a look by eye.
#include "windows/open_dialog.h"
#include "pictures/picture_loader.h"

#include "model/idioma.h"
#include "controls/picture_list_box.h"
#include "docfile/recent_files.h"
#include "windows/save_dialog.h"
#include "export/bitmap_export.h"
#include "tests/docfile/docfile_test_util.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace rf {
namespace {

using test::FakeWindow;
using test::FileBytes;
using test::Messages;
using test::WriteBytes;

// A small drawing of a tree in the given colour, as a stored thumbnail.
ThumbnailSource TreeThumb(QColor color)
{
    // The colour is captured by value, so the source can be called long after TreeThumb has
    // returned. The picture is drawn at the time of that call, and the quality comes from whoever
    // asks for the thumbnail. Its 160 x 120 pixels are passed on as the target size too, which is
    // why the list test expects an icon of exactly that size.
    return [color](int quality) {
        QImage img(160, 120, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        p.setPen(QPen(Qt::black, 2));
        p.drawLine(80, 30, 35, 80);
        p.drawLine(80, 30, 125, 80);
        p.setBrush(color);
        p.drawRect(55, 12, 50, 24);
        p.drawRect(12, 80, 46, 24);
        p.drawRect(102, 80, 46, 24);
        // The painter has to finish before the image is encoded: its own destructor would run only
        // after the return expression had been evaluated.
        p.end();
        return EncodeThumbnail(img, img.size(), quality);
    };
}

// Gives each test two temporary folders, one standing in for the program folder and one holding
// the documents, and a document whose last path points at the second. Helpers write documents and
// preview pictures, open the dialog on them and read or click its list. The members are built in
// the order written, so `doc` has to stay above `win`, which takes it.
struct OpenFixture : ::testing::Test
{
    QTemporaryDir program;  // program folder: settings file, language files, preview cache
    QTemporaryDir docs;
    QByteArray oldProgramDir;
    Document doc;
    FakeWindow win{doc};

    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so the tests can rely on both
        // folders being there.
        ASSERT_TRUE(program.isValid() && docs.isValid());
        // The old value is read before it is overwritten below, so that TearDown can put it back
        // and later tests in the same process do not see a deleted folder.
        oldProgramDir = qgetenv("RAMIFLOXIA_PROGRAM_DIR");
        const QDir langs(QStringLiteral(RAMIFLOXIA_BUILD_DIR "/Idiomas"));
        QDir(program.path()).mkdir(QStringLiteral("Idiomas"));
        for (const QString &f : langs.entryList(QDir::Files))
            QFile::copy(langs.filePath(f), program.filePath(QStringLiteral("Idiomas/") + f));
        // Set once the language files are in place, and before a document or dialog exists, so
        // that whatever looks up the program folder from here on finds it complete.
        qputenv("RAMIFLOXIA_PROGRAM_DIR", program.path().toLocal8Bit());
        doc.ResetDefault();
        doc.UltimaRuta = docs.path();
    }
    void TearDown() override { qputenv("RAMIFLOXIA_PROGRAM_DIR", oldProgramDir); }

    // Builds the full path of a file in the documents folder. The path is cleaned because the
    // tests compare it as plain text with the paths that the document and the recent list hold.
    QString In(const QString &name) const { return QDir::cleanPath(docs.filePath(name)); }

    // A diagram of `boxes` boxes saved at `name`, with a tree thumbnail in
    // `color`, or without thumbnail (as undo snapshots are).
    void MakeDocument(const QString &name, int boxes, std::optional<QColor> color)
    {
        // ResetDefault already leaves box 0, so the loop adds boxes from index 1 on, each linked
        // to box 0 and 900 lower than the one before. With boxes = 3 it adds boxes 1 and 2, at 900
        // and 1800; with boxes = 1 it adds none.
        Document d;
        d.ResetDefault();
        d.MutableBox(0).Caption = name;
        d.MutableBox(0).FontName = test::kFont;  // installed in the test set-up
        for (int i = 1; i < boxes; ++i) {
            d.AddBoxFromBox0();
            d.MutableBox(i).Top = 900.0f * float(i);
            d.Ligar(0, i);
        }
        QString error;
        // The flag and the source go together: without a colour the save is told to store no
        // thumbnail and gets an empty source. A failed assertion leaves only this helper, and the
        // calling test runs on.
        ASSERT_TRUE(GuardarEsquema(d, In(name), color.has_value(), color ? TreeThumb(*color) : ThumbnailSource(),
                                   &error))
            << error.toStdString();
    }

    // a.qzm and c.qzm with thumbnails, b.qzm without, bad.qzm damaged,
    // old.qzm in the older text form, notes.txt.
    void MakeFolder()
    {
        // The box counts of a.qzm and c.qzm differ (3 and 4), so a test can tell from the count
        // which of them was loaded.
        MakeDocument(QStringLiteral("a.qzm"), 3, QColor(250, 200, 80));
        MakeDocument(QStringLiteral("b.qzm"), 2, std::nullopt);
        MakeDocument(QStringLiteral("c.qzm"), 4, QColor(120, 200, 250));
        const QByteArray good = FileBytes(In(QStringLiteral("a.qzm")));
        // Keeping the first two thirds leaves a valid beginning with the end cut off: of 3000
        // bytes, 2000 remain. That is damage a reader meets partway through, not a file of a
        // foreign kind.
        WriteBytes(In(QStringLiteral("bad.qzm")), good.left(good.size() * 2 / 3));
        QFile::copy(QStringLiteral(RAMIFLOXIA_SOURCE_DIR "/tests/docfile/fixtures/dialogs/old_text.qzm"),
                    In(QStringLiteral("old.qzm")));
        WriteBytes(In(QStringLiteral("notes.txt")), "some notes\n");
    }

    // Loads into `doc` and records the file in the settings file.
    class Host : public OpenHost
    {
    public:
        explicit Host(OpenFixture &t) : m_t(t) {}
        // The call inside needs the rf:: prefix, because this member hides the free function of
        // the same name. The same holds for NuevoReciente below.
        LoadResult CargarEsquema(const QString &ruta, int opt) override
        {
            return rf::CargarEsquema(m_t.doc, ruta, opt, m_t.win.Load());
        }
        void NuevoReciente(const QString &ruta, const QString &miniatura) override { rf::NuevoReciente(ruta, miniatura); }
        void MostrarMenuMiniaturas(const QPoint &) override {}
        void Ayuda(const QString &, bool) override {}

    private:
        OpenFixture &m_t;
    };
    Host hooks{*this};

    std::unique_ptr<OpenDialog> Dialog()
    {
        // Every call builds a new dialog that lists the folder afresh, so files have to be written
        // before it. The caller owns the result, and letting it go destroys the window.
        auto op = std::make_unique<OpenDialog>(doc, hooks);
        op->Show();
        return op;
    }

    static QStringList Names(const OpenDialog &op)
    {
        QStringList out;
        // ListCount gives the last index and not the number of items, hence the <=. With five
        // files it is 4, and the loop reads items 0 to 4.
        for (int i = 0; i <= op.files()->ListCount(); ++i)
            out << op.files()->list(i);
        return out;
    }
    // Gives -1 for a name that is not listed. Passed on to setSelected, that would mean no
    // selection, so ClickItem checks for it first.
    static int IndexOf(const OpenDialog &op, const QString &name) { return int(Names(op).indexOf(name)); }

    // Clicks the item through the list, as the user does.
    static void ClickItem(OpenDialog &op, const QString &name)
    {
        const int i = IndexOf(op, name);
        ASSERT_GE(i, 0) << name.toStdString();
        const int h = op.files()->ItemHeight();
        // The division drops a row that is only partly in view, so such a row counts as hidden and
        // is scrolled to before the click.
        const int visible = op.files()->height() / h;
        const int top = op.files()->getScrollValue();
        if (i < top || i >= top + visible)
            op.files()->Scroll(std::min(i, op.files()->getMaxScroll()));
        // Aims at the middle of the row, counted from the first row in view. Item 5 with the list
        // scrolled to 3 and rows of 45 gives (5 - 3) * 45 + 22 = 112.
        const int y = (i - op.files()->getScrollValue()) * h + h / 2;
        QTest::mouseClick(op.files(), Qt::LeftButton, {}, QPoint(40, y));
        // Proves that the click landed on the wanted row, so that a wrong row height or scroll
        // position shows up here and not in a later check.
        ASSERT_EQ(op.files()->Selected(), i);
    }

    // Puts a 120 x 90 picture where the preview cache keeps the one for this document. The path
    // depends on the document's full path, and its folder has to be made first, as the program
    // folder starts out with nothing but the language files.
    void WritePreview(const QString &name, QColor color)
    {
        const QString cache = PreviewCachePath(In(name));
        QDir().mkpath(QFileInfo(cache).path());
        QImage img(120, 90, QImage::Format_RGB32);
        img.fill(color);
        QPainter p(&img);
        p.fillRect(40, 10, 40, 20, Qt::white);
        p.end();
        ASSERT_TRUE(WriteBmpFile(cache, img));
    }
};

TEST_F(OpenFixture, ListsThumbnailsAndIconsAndDamagedDocumentsWithThePlaceholder)
{
    MakeFolder();
    // Stands before the dialog is made, so that a message raised while the list fills would be
    // counted as well.
    Messages msgs;
    auto op = Dialog();
    EXPECT_EQ(op->objectName(), QStringLiteral("op"));
    // Translated from the section "op" (English, the fallback of every key).
    EXPECT_EQ(op->windowTitle(), QStringLiteral("Open diagram"));
    EXPECT_EQ(op->Option1()->text(), QStringLiteral("Diagrams"));
    EXPECT_EQ(op->Option2()->text(), QStringLiteral("All files"));
    EXPECT_TRUE(op->Option1()->isChecked());
    EXPECT_EQ(op->Pattern(), QStringLiteral("*.qzm"));

    // "Esquemas": the documents only; bad.qzm cannot be read, yet may open
    // in part: it is listed with the placeholder picture, without stopping
    // the fill or asking anything.
    EXPECT_EQ(Names(*op), (QStringList{"a.qzm", "b.qzm", "bad.qzm", "c.qzm", "old.qzm"}));
    EXPECT_EQ(msgs.count(), 0);
    const fsImgListBox *files = op->files();
    // The list is in name order: a.qzm 0, b.qzm 1, bad.qzm 2, c.qzm 3, old.qzm 4. The icon checks
    // below rely on these indexes.
    EXPECT_EQ(files->icon(2), rf::pictures::PlaceholderPicture());
    EXPECT_EQ(files->icon(0).size(), GetStdThumbnail(In(QStringLiteral("a.qzm"))).size());
    EXPECT_EQ(files->icon(0).size(), QSize(160, 120));
    EXPECT_TRUE(files->icon(1).isNull());  // b.qzm holds no thumbnail
    EXPECT_EQ(files->icon(4).size(), QSize(60, 45));  // old text form: its file icon

    // "Todos los archivos": notes.txt too, with its icon centred.
    QTest::mouseClick(op->Option2(), Qt::LeftButton);
    EXPECT_EQ(Names(*op), (QStringList{"a.qzm", "b.qzm", "bad.qzm", "c.qzm", "notes.txt", "old.qzm"}));
    // With all files shown, notes.txt takes index 4 and old.qzm moves on to 5.
    const QImage icon = files->icon(4);
    ASSERT_EQ(icon.size(), QSize(60, 45));
    const QRgb window = QApplication::palette().color(QPalette::Base).rgb();
    EXPECT_EQ(icon.pixel(0, 0), window);
    // A 32 x 32 icon centred in 60 x 45 starts at (60 - 32) / 2 = 14 across and (45 - 32) / 2 = 6
    // down, and so covers columns 14 to 45. Columns 13 and 46 are the first ones outside and must
    // show the background.
    EXPECT_EQ(icon.pixel(13, 22), window);
    EXPECT_EQ(icon.pixel(46, 22), window);
    // One pixel unlike the background is enough, since the icon itself depends on the system's
    // icon theme.
    bool drawn = false;
    for (int y = 6; y < 38 && !drawn; ++y)
        for (int x = 14; x < 46 && !drawn; ++x)
            drawn = icon.pixel(x, y) != window;
    EXPECT_TRUE(drawn) << "no icon in the 32 x 32 square at 14, 6";

    QTest::mouseClick(op->Option1(), Qt::LeftButton);
    EXPECT_EQ(Names(*op).size(), 5);
}

TEST_F(OpenFixture, ThumbnailSizeMenuRefillsTheList)
{
    MakeFolder();
    // Starts at a value other than 0, so that the reset by the menu button can be seen.
    doc.ThOperation = 1;
    QPoint popped(-1, -1);
    struct MenuHost : Host
    {
        using Host::Host;
        void MostrarMenuMiniaturas(const QPoint &p) override { *popped = p; }
        QPoint *popped = nullptr;
    } host(*this);
    // The pointer has to be set before the click, because the override writes through it and it
    // starts as null.
    host.popped = &popped;
    // Built here and not through Dialog(), which would pass the fixture's own host. `host` is
    // declared first and therefore outlives the dialog that refers to it.
    OpenDialog op(doc, host);
    op.Show();
    QTest::mouseClick(op.thSizeMenu(), Qt::LeftButton);
    EXPECT_EQ(doc.ThOperation, 0);
    EXPECT_NE(popped, QPoint(-1, -1));

    // The sizes keep the ratio 4 to 3 in whole pixels: 60 gives 45, and 30 gives 22 with the half
    // dropped. The order makes each step a real change from the one before.
    const struct
    {
        int index;
        QSize icon;
    } sizes[] = {{2, {120, 90}}, {0, {30, 22}}, {1, {60, 45}}};
    for (const auto &s : sizes) {
        op.mThSz_Click(s.index);
        EXPECT_EQ(op.files()->IconWidth(), s.icon.width());
        EXPECT_EQ(op.files()->IconHeight(), s.icon.height());
        EXPECT_EQ(op.files()->ItemHeight(), s.icon.height());
        // Still five names after the refill: the list was emptied before it was filled again, and
        // nothing was lost.
        EXPECT_EQ(Names(op).size(), 5);
    }
}

TEST_F(OpenFixture, PreviewWindowFollowsTheClickedItem)
{
    MakeFolder();
    WritePreview(QStringLiteral("a.qzm"), QColor(30, 140, 60));
    auto op = Dialog();
    op->move(100, 80);
    ClickItem(*op, QStringLiteral("a.qzm"));
    EXPECT_TRUE(op->pw()->isVisible());
    EXPECT_EQ(op->RutaPreview(), PreviewCachePath(In(QStringLiteral("a.qzm"))));
    const QRect frame = op->frameGeometry();
    // The sum is used because QRect::right() is one less than left plus width. The preview starts
    // at the first column beyond the window frame, level with its top.
    EXPECT_EQ(op->pw()->pos(), QPoint(frame.left() + frame.width(), frame.top()));
    EXPECT_EQ(op->pw()->size(), QSize(120, 90));

    // c.qzm has no cached preview, so the picture from the click before must go away and its path
    // must be emptied with it.
    ClickItem(*op, QStringLiteral("c.qzm"));
    EXPECT_FALSE(op->pw()->isVisible());
    EXPECT_TRUE(op->RutaPreview().isEmpty());

    ClickItem(*op, QStringLiteral("a.qzm"));
    EXPECT_TRUE(op->pw()->isVisible());
    QTest::mouseClick(op->image2(), Qt::LeftButton);  // Cancel closes both
    EXPECT_FALSE(op->isVisible());
    EXPECT_FALSE(op->pw()->isVisible());
}

TEST_F(OpenFixture, OpeningLoadsAndEntersOnlyLoadedDocumentsInTheRecentList)
{
    MakeFolder();
    WritePreview(QStringLiteral("a.qzm"), QColor(30, 140, 60));
    Messages msgs;
    {
        auto op = Dialog();
        ClickItem(*op, QStringLiteral("a.qzm"));
        // Double click opens.
        const int i = IndexOf(*op, QStringLiteral("a.qzm"));
        // The position leaves out the scroll value, which works because a.qzm is the first item: y
        // is 0 * row height + 5.
        QTest::mouseDClick(op->files(), Qt::LeftButton, {}, QPoint(40, i * op->files()->ItemHeight() + 5));
        EXPECT_FALSE(op->isVisible());
        EXPECT_FALSE(op->pw()->isVisible());
    }
    EXPECT_EQ(doc.NombreActual, In(QStringLiteral("a.qzm")));
    EXPECT_EQ(doc.Count(), 3);
    EXPECT_EQ(doc.Box(0).Caption, QStringLiteral("a.qzm"));
    EXPECT_EQ(LeerRecientes()[0],
              (RecentFileEntry{In(QStringLiteral("a.qzm")), PreviewCachePath(In(QStringLiteral("a.qzm")))}));

    // The older text form opens too; it has no preview picture. The
    // preview clicked last (a.qzm) is not taken for it.
    {
        auto op = Dialog();
        ClickItem(*op, QStringLiteral("a.qzm"));
        // The selection moves without a click, so the preview path set by the click on a.qzm is
        // still there when the document is opened.
        op->files()->setSelected(IndexOf(*op, QStringLiteral("old.qzm")));
        EXPECT_TRUE(op->image1_Click());
    }
    EXPECT_EQ(doc.Count(), 2);
    EXPECT_EQ(doc.Box(1).Caption, QStringLiteral("Rama ñ"));
    EXPECT_EQ(LeerRecientes()[0], (RecentFileEntry{In(QStringLiteral("old.qzm")), QString()}));
    // Both openings must have been silent. A message that did appear is reported with its text,
    // which says more than a wrong count.
    for (const auto &m : msgs.script->log())
        ADD_FAILURE() << m.title.toStdString() << ": " << m.text.toStdString();

    // A file gone between listing and opening: the loader tells the user,
    // the diagram stays, the recent list does not change.
    {
        auto op = Dialog();
        // Selected while the file still exists and removed afterwards, so that the list holds an
        // entry whose file is gone.
        op->files()->setSelected(IndexOf(*op, QStringLiteral("c.qzm")));
        QFile::remove(In(QStringLiteral("c.qzm")));
        // The result is true although the load fails: it does not tell whether a document was
        // loaded. With nothing selected, as in the last block, it is false and the window stays
        // open.
        EXPECT_TRUE(op->image1_Click());
    }
    EXPECT_EQ(msgs.count(), 1);
    EXPECT_EQ(doc.NombreActual, In(QStringLiteral("old.qzm")));
    EXPECT_EQ(LeerRecientes()[0].path, In(QStringLiteral("old.qzm")));
    EXPECT_EQ(LeerRecientes()[1].path, In(QStringLiteral("a.qzm")));

    // Nothing selected: nothing is opened.
    {
        auto op = Dialog();
        op->files()->setSelected(-1);
        EXPECT_FALSE(op->image1_Click());
        EXPECT_TRUE(op->isVisible());
    }
    EXPECT_EQ(doc.UltimaRuta, QDir::cleanPath(docs.path()));
}

TEST_F(OpenFixture, RecentListAfterOpeningFiveDocuments)
{
    for (int i = 1; i <= 5; ++i)
        MakeDocument(QStringLiteral("d%1.qzm").arg(i), 1, QColor(40 * i, 100, 200));
    auto open = [&](const QString &name) {
        auto op = Dialog();
        op->files()->setSelected(IndexOf(*op, name));
        op->image1_Click();
    };
    for (int i = 1; i <= 5; ++i)
        open(QStringLiteral("d%1.qzm").arg(i));
    QStringList recent;
    for (const RecentFileEntry &e : LeerRecientes())
        recent << QFileInfo(e.path).fileName();
    // The list keeps four entries with the newest in front, so the first of the five documents has
    // dropped out.
    EXPECT_EQ(recent, (QStringList{"d5.qzm", "d4.qzm", "d3.qzm", "d2.qzm"}));

    // Opening a listed document again lists it again (twice in a row: two
    // items), as the list does not look for the same path.
    open(QStringLiteral("d3.qzm"));
    open(QStringLiteral("d3.qzm"));
    recent.clear();
    for (const RecentFileEntry &e : LeerRecientes())
        recent << QFileInfo(e.path).fileName();
    // The first reopening gives d3, d5, d4, d3 and pushes d2 out. The second puts another d3 in
    // front, and the old one at the end drops out.
    EXPECT_EQ(recent, (QStringList{"d3.qzm", "d3.qzm", "d5.qzm", "d4.qzm"}));
}

TEST_F(OpenFixture, FolderThatCannotBeListedKeepsTheList)
{
    MakeFolder();
    ASSERT_TRUE(QDir(docs.path()).mkdir(QStringLiteral("sub")));
    ASSERT_TRUE(QFile::copy(In(QStringLiteral("a.qzm")), In(QStringLiteral("sub/x.qzm"))));
    auto op = Dialog();
    ASSERT_TRUE(op->Dir1()->setPath(In(QStringLiteral("sub"))));
    ASSERT_EQ(Names(*op), QStringList{"x.qzm"});

    // The folder vanishes under the tree; the next fill cannot list it.
    Messages msgs;
    ASSERT_TRUE(QDir(In(QStringLiteral("sub"))).removeRecursively());
    op->Option2_Click();
    ASSERT_EQ(msgs.count(), 1);
    EXPECT_EQ(msgs.lastText(), modIdioma::LeerMensaje(17));
    EXPECT_EQ(msgs.lastTitle(), modIdioma::LeerMensaje(6));
    EXPECT_EQ(msgs.lastStyle(), MsgCritical);
    // The old entry stays although the fill was asked for with another file pattern: a failed
    // listing leaves the items as they were.
    EXPECT_EQ(Names(*op), QStringList{"x.qzm"});
}

TEST_F(OpenFixture, ResizingKeepsTheBarAtTheBottomAndGrowsTheList)
{
    MakeFolder();
    auto op = Dialog();
    const QRect files0 = op->files()->geometry();
    const QRect dir0 = op->Dir1()->geometry();
    op->resize(op->width() + 100, op->height() + 80);
    // The extra width goes to the list alone, while the extra height goes to the list and the
    // folder tree alike.
    EXPECT_EQ(op->files()->width(), files0.width() + 100);
    EXPECT_EQ(op->files()->height(), files0.height() + 80);
    EXPECT_EQ(op->Dir1()->width(), dir0.width());
    EXPECT_EQ(op->Dir1()->height(), dir0.height() + 80);
    EXPECT_EQ(op->tb()->geometry().bottom(), op->height() - 1);
    EXPECT_EQ(op->tb()->x(), 8);
    EXPECT_EQ(op->tb()->width(), op->width() - 16);
    EXPECT_EQ(op->sep()->width(), op->tb()->width());
    EXPECT_EQ(op->thSizeMenu()->geometry().right(), op->tb()->width() - 1);
    // QRect::bottom() is the last row inside, so a gap of 8 pixels puts it 9 above the top of what
    // follows.
    EXPECT_EQ(op->files()->geometry().bottom(), op->tb()->y() - 8 - 1);
}

TEST_F(OpenFixture, WheelScrollsTheListOneRowANotch)
{
    for (int i = 0; i < 9; ++i)
        MakeDocument(QStringLiteral("w%1.qzm").arg(i), 1, QColor(20 * i, 80, 160));
    auto op = Dialog();
    op->mThSz_Click(2);  // rows of 90: not all fit
    // At least two steps of scrolling are needed, as the test moves down to row 2 before it turns
    // back.
    ASSERT_GT(op->files()->getMaxScroll(), 1);
    // An angle of 120 is one notch of a standard wheel, and a negative one turns towards the user,
    // which moves the list down.
    QWheelEvent towards(QPointF(20, 20), op->files()->mapToGlobal(QPointF(20, 20)), QPoint(), QPoint(0, -120),
                        Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(op->files(), &towards);
    EXPECT_EQ(op->files()->getScrollValue(), 1);
    op->MouseWheel(1);
    EXPECT_EQ(op->files()->getScrollValue(), 2);
    QWheelEvent away(QPointF(20, 20), op->files()->mapToGlobal(QPointF(20, 20)), QPoint(), QPoint(0, 120),
                     Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(op->files(), &away);
    EXPECT_EQ(op->files()->getScrollValue(), 1);
    // From row 1 this would lead to -4. The step is dropped as a whole and not cut to fit, so the
    // list stays at 1 and does not go to 0.
    op->MouseWheel(-5);  // beyond the top: ignored
    EXPECT_EQ(op->files()->getScrollValue(), 1);
}

TEST_F(OpenFixture, PictureOfTheDialog)
{
    MakeFolder();
    MakeDocument(QStringLiteral("plan de clase.qzm"), 5, QColor(200, 120, 220));
    auto op = Dialog();
    op->Option2_Click();
    ClickItem(*op, QStringLiteral("c.qzm"));
    op->repaint();
    const QImage shot = op->grab().toImage();
    QTemporaryDir shots;
    const QString out = shots.filePath(QStringLiteral("open_dialog.png"));
    // Saving and reading back shows that the grabbed window gave a real picture, without tying the
    // test to fonts or colours.
    ASSERT_TRUE(shot.save(out, "PNG"));
    EXPECT_FALSE(QImage(out).isNull());
}

}  // namespace
}  // namespace rf
