// A page flattened for a reader (an export, the clipboard, a plug-in) on the
// window's own page: the boxes' faces the window draws afterwards show the
// page as their turn left it, each caption once, whether the box was in
// sight at the flattening or not.
#include "form_fixture.h"
#include "grid_page.h"

#include "app/box_control.h"
#include "app/owed_page.h"
#include "app/page_widget.h"
#include "app/ventanas.h"
#include "docfile/document_file.h"
#include "windows/save_dialog.h"
#include "platform/dispatch.h"
#include "platform/large_image.h"
#include "tests/support/menu_shortcut.h"
#include "tests/support/page_pixel.h"
#include "tests/support/print_to_pdf.h"
#include "tests/support/scoped_global.h"
#include "tests/support/wait.h"

#include <QApplication>
#include <QClipboard>
#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QImage>
#include <QTest>
#include <QScrollBar>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <utility>

namespace {

constexpr int kColumns = 20;
constexpr int kRows = 24;

// A page several times the window's view: rounded captioned boxes in a grid
// (their faces copy the page under them), each linked to the one above it,
// the grid painted.
void WritePage(const QString &path)
{
    rf::Document doc;
    doc.ResetDefault();
    doc.Grid = true;
    doc.GridP = true;
    MakeGridPage(doc, kColumns, kRows, false, 0, 0, [](rf::BoxData &b, int) { b.Shape = 1; });
    ASSERT_TRUE(rf::GuardarEsquema(doc, path, false, {}));
}

// Every face as it is shown (drawn now where it waits).
std::vector<QImage> Faces(Form1 &f)
{
    std::vector<QImage> faces;
    for (int i = 0; i < f.doc().Count(); ++i)
        faces.push_back(f.cuadro(i)->SurfaceImage().copy());
    return faces;
}

int FacesOff(const std::vector<QImage> &got, const std::vector<QImage> &want)
{
    if (got.size() != want.size())
        return -1;
    int off = 0;
    for (size_t i = 0; i < got.size(); ++i)
        off += got[i] != want[i];
    return off;
}

void ScrollTo(Form1 &f, bool farCorner)
{
    for (const char *name : {"hs", "vs"})
        if (auto *bar = f.findChild<QScrollBar *>(QString::fromLatin1(name)))
            bar->setValue(farCorner ? bar->maximum() : bar->minimum());
    QApplication::processEvents();
}

class FlattenedPageTest : public FormFixture
{
protected:
    void SetUp() override
    {
        FormFixture::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("page.qzm"));
        WritePage(m_path);
    }

    std::unique_ptr<Form1> Open()
    {
        std::unique_ptr<Form1> f = Started(m_path);
        f->timer(QStringLiteral("TimerFlash"))->stop();
        Idle(*f);
        return f;
    }

    // Closes `form` and opens, in a fresh window, what it held, once idle.
    std::unique_ptr<Form1> FreshInstead(std::unique_ptr<Form1> &form)
    {
        const QString now = m_dir.filePath(QStringLiteral("now.qzm"));
        rf::Document copy = form->doc();
        EXPECT_TRUE(rf::GuardarEsquema(copy, now, false, {}));
        form.reset();
        std::unique_ptr<Form1> fresh = Started(now);
        fresh->timer(QStringLiteral("TimerFlash"))->stop();
        Idle(*fresh);
        return fresh;
    }

    static void Idle(Form1 &f)
    {
        EXPECT_TRUE(rf::test::WaitFor([&] {
            QApplication::processEvents();
            return !f.PageOwed().Pending();
        }));
    }

    QTemporaryDir m_dir;
    QString m_path;
};

} // namespace

// Scrolled to the far corner, the window flattens its page for a reader
// that leaves it flattened; scrolled back, the faces drawn then are those of
// a window that flattened its page without scrolling: each caption once.
TEST_F(FlattenedPageTest, FacesOutOfSightAtTheFlatteningShowTheirCaptionOnce)
{
    struct Reader
    {
        const char *name;
        std::function<void(Form1 &)> read;
    };
    const Reader readers[] = {
        {"JPEG", [&](Form1 &f) { f.GuardarJPG(m_dir.filePath(QStringLiteral("p.jpg")), 90, QString(), 0, QString()); }},
        {"GIF", [&](Form1 &f) { f.GuardarGIF2Archivo(m_dir.filePath(QStringLiteral("p.gif"))); }},
        {"the clipboard by name",
         [](Form1 &f) {
             rf::Dispatch::call(&f, QStringLiteral("GuardarBitmap"), {QStringLiteral("clipboard_bmp")},
                                rf::CallKind::Method);
         }},
        {"a plug-in's flattened page by name",
         [](Form1 &f) {
             rf::Dispatch::call(&f, QStringLiteral("GuardarBitmap"), {QStringLiteral("nosave")}, rf::CallKind::Method);
         }},
    };
    for (const Reader &r : readers) {
        SCOPED_TRACE(r.name);
        std::unique_ptr<Form1> scrolled = Open();
        ScrollTo(*scrolled, true);
        r.read(*scrolled);
        Idle(*scrolled);
        ScrollTo(*scrolled, false);
        const std::vector<QImage> got = Faces(*scrolled);
        scrolled.reset();

        std::unique_ptr<Form1> still = Open();
        r.read(*still);
        Idle(*still);
        // Every face of the window that did not scroll drawn: those out of
        // sight at the flattening too.
        const std::vector<QImage> want = Faces(*still);
        EXPECT_EQ(FacesOff(got, want), 0) << "faces differing from a window that did not scroll";
        // A face's page is the page at the box's turn, before the grid dots
        // that come after every box: an ordinary redraw gives the same.
        still->RedibujarTodo();
        Idle(*still);
        EXPECT_EQ(FacesOff(got, Faces(*still)), 0) << "faces differing from a whole redraw's";
    }
}

// Right after an every-box edit, with the page flattened once before (its
// last flattening kept for a reader that finds the page unchanged), a
// reader that flattens the page draws it once: the part the edit left to
// draw is drawn by the flattening's own drawing of the whole page, not by
// one of its own first. What it reads is a fresh window's.
TEST_F(FlattenedPageTest, AReaderRightAfterAnEveryBoxEditDrawsThePageOnce)
{
    struct Reader
    {
        const char *name;
        std::function<QByteArray(Form1 &, const QString &)> read;
    };
    const auto clipboard = [](Form1 &f, const QString &) {
        rf::Dispatch::call(&f, QStringLiteral("GuardarBitmap"), {QStringLiteral("clipboard_bmp")},
                           rf::CallKind::Method);
        // The picture on the clipboard, its size and pixels.
        const QImage image = QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32);
        EXPECT_FALSE(image.isNull()) << "no picture on the clipboard";
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << image;
        return bytes;
    };
    const auto gif = [](Form1 &f, const QString &path) {
        f.GuardarGIF2Archivo(path);
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const auto thumbnail = [](Form1 &f, const QString &) { return f.GetThumbnailArray(90); };
    const Reader readers[] = {
        {"the clipboard by name", clipboard},
        {"GIF", gif},
        {"a save's thumbnail", thumbnail},
    };
    for (const Reader &r : readers) {
        SCOPED_TRACE(r.name);
        std::unique_ptr<Form1> form = Open();
        QTest::mouseClick(form->cont(), Qt::LeftButton, {}, form->cuadro(1)->geometry().center());
        QApplication::processEvents();
        rf::Dispatch::call(form.get(), QStringLiteral("GuardarBitmap"), {QStringLiteral("nosave")},
                           rf::CallKind::Method);
        Idle(*form);
        rf::test::Shortcut(*form, "mSeleccionarTodo");
        QTest::keyClick(form->cont(), Qt::Key_Right);
        QCoreApplication::sendPostedEvents();
        ASSERT_TRUE(form->PageOwed().Pending());
        const int atOnce = form->PageOwed().DrawnAtOnce();
        const QByteArray got = r.read(*form, m_dir.filePath(QStringLiteral("got")));
        EXPECT_EQ(form->PageOwed().DrawnAtOnce(), atOnce) << "the part left to draw was drawn on its own first";
        EXPECT_FALSE(form->PageOwed().Pending());
        Idle(*form);

        // A fresh window opening what the window holds reads the same.
        std::unique_ptr<Form1> fresh = FreshInstead(form);
        EXPECT_TRUE(r.read(*fresh, m_dir.filePath(QStringLiteral("want"))) == got) << "not a fresh window's";
    }
}

namespace {

// Counts the paints of a widget, and calls `seen` at each.
class PaintWatch : public QObject
{
public:
    PaintWatch(QWidget *w, std::function<void()> seen) : m_seen(std::move(seen)) { w->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            m_seen();
        return false;
    }

private:
    std::function<void()> m_seen;
};

} // namespace

// A file written after a window over the main window closed (a question
// of the save window, the print confirmation) lets no event run while it is
// written: the main window is painted again before the writing starts, so
// that what the closed window covered shows it rather than an empty
// rectangle meanwhile.
TEST_F(FlattenedPageTest, TheMainWindowIsPaintedAgainBeforeAFileIsWritten)
{
    std::unique_ptr<Form1> form = Open();
    {
        SCOPED_TRACE("the save window's BMP, a file of that name there");
        const QString bmp = m_dir.filePath(QStringLiteral("page.bmp"));
        {
            QFile old(bmp);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        auto *sv = qobject_cast<rf::SaveDialog *>(rf::Ventanas::Load(form->windowHost(), QStringLiteral("sv")));
        ASSERT_TRUE(sv);
        sv->setTipo(2);
        sv->Dir1()->setPath(m_dir.path());
        sv->Text1()->setText(QStringLiteral("page"));
        // "Sí" to the question whether to replace it.
        m_messages->answerMessage(rf::AnswerYes);
        bool clicked = false;
        int paintsBefore = 0;
        const PaintWatch watch(form.get(), [&] {
            // After the question, before the new file is written.
            if (clicked && QFileInfo(bmp).size() == 0)
                ++paintsBefore;
        });
        clicked = true;
        EXPECT_TRUE(sv->image1_Click());
        EXPECT_GT(QFileInfo(bmp).size(), 0);
        EXPECT_GE(paintsBefore, 1) << "the main window was not painted before the file was written";
    }
    {
        SCOPED_TRACE("a print to PDF");
        const QString pdf = m_dir.filePath(QStringLiteral("page.pdf"));
        int paintsBefore = 0;
        const PaintWatch watch(form.get(), [&] {
            QWidget *pr = rf::Ventanas::Find(QStringLiteral("pr"));
            // After the confirmation closed, the file not written yet.
            if ((!pr || !pr->isVisible()) && !QFileInfo::exists(pdf) && form->doc().doPrint)
                ++paintsBefore;
        });
        rf::test::PrintToPdf(*form, pdf);
        ASSERT_TRUE(QFileInfo::exists(pdf));
        EXPECT_GE(paintsBefore, 1) << "the main window was not painted before the file was written";
    }
}

namespace {

int PixelsOff(const QImage &got, const QImage &want)
{
    if (got.size() != want.size() || got.format() != want.format())
        return -1;
    int off = 0;
    for (int y = 0; y < got.height(); ++y)
        for (int x = 0; x < got.width(); ++x)
            off += got.pixel(x, y) != want.pixel(x, y);
    return off;
}

// The readers that write a file from the window's page and leave it.
// `pageAsItIs`: the page is read as it stands, not drawn again first (what
// is left to draw is drawn for it at once).
struct FileReader
{
    const char *name;
    std::function<void(Form1 &, const QString &dir)> read;
    bool pageAsItIs = false;
};

std::vector<FileReader> FileReaders()
{
    return {
        {"a BMP file", [](Form1 &f, const QString &dir) { f.GuardarBitmap(dir + QStringLiteral("/p.bmp"), 0); }},
        {"a BMP by name, the page taken as it is",
         [](Form1 &f, const QString &dir) {
             rf::Dispatch::call(&f, QStringLiteral("GuardarBitmap"),
                                {dir + QStringLiteral("/q.bmp"), QVariant(), 1}, rf::CallKind::Method);
         },
         true},
        {"a plug-in's BMP by name",
         [](Form1 &f, const QString &dir) {
             rf::Dispatch::call(&f, QStringLiteral("GuardarBitmap"), {dir + QStringLiteral("/r.bmp")},
                                rf::CallKind::Method);
         }},
        {"a save with its thumbnail",
         [](Form1 &f, const QString &dir) { f.GuardarEsquema(dir + QStringLiteral("/saved.qzm"), true); }},
    };
}

} // namespace

// A reader that writes a file from the window's page puts the page back as
// it was: the window draws nothing again afterwards, now or while idle, and
// its page and faces are a fresh window's, pixel for pixel.
TEST_F(FlattenedPageTest, AFileWrittenFromThePageLeavesThePageAsItWas)
{
    std::unique_ptr<Form1> fresh = Open();
    const QImage want = fresh->cont()->Pixels().copy();
    const std::vector<QImage> wantFaces = Faces(*fresh);
    fresh.reset();
    for (const FileReader &r : FileReaders()) {
        SCOPED_TRACE(r.name);
        std::unique_ptr<Form1> form = Open();
        const int bands = form->PageOwed().BandsDrawn();
        const int atOnce = form->PageOwed().DrawnAtOnce();
        // A pixel marked far from the view, behind the page's back: a
        // redraw of the whole page, at once or while idle, draws it away.
        const QImage &page = form->cont()->Pixels();
        const QPoint far(page.width() - 3, page.height() - 3);
        const auto at = [&]() -> QRgb & { return rf::test::PixelBehindKey(form->cont()->Pixels(), far); };
        const QRgb was = at();
        at() = qRgb(1, 2, 3);
        r.read(*form, m_dir.path());
        EXPECT_FALSE(form->PageOwed().Pending()) << "part of the page was left to draw again";
        Idle(*form);
        EXPECT_EQ(form->PageOwed().BandsDrawn(), bands) << "the page was drawn again while idle";
        EXPECT_EQ(form->PageOwed().DrawnAtOnce(), atOnce);
        EXPECT_EQ(at(), qRgb(1, 2, 3)) << "the page was drawn again whole";
        at() = was;
        EXPECT_EQ(PixelsOff(form->cont()->Pixels(), want), 0) << "not a fresh window's page";
        EXPECT_EQ(FacesOff(Faces(*form), wantFaces), 0) << "faces not a fresh window's";
    }
}

// Right after an every-box edit (part of the page left to draw), such a
// reader leaves a page that, once drawn, is a fresh window's on what the
// window holds, the faces too.
TEST_F(FlattenedPageTest, AFileWrittenRightAfterAnEveryBoxEditLeavesAFreshWindowsPage)
{
    for (const FileReader &r : FileReaders()) {
        SCOPED_TRACE(r.name);
        std::unique_ptr<Form1> form = Open();
        QTest::mouseClick(form->cont(), Qt::LeftButton, {}, form->cuadro(1)->geometry().center());
        QApplication::processEvents();
        rf::test::Shortcut(*form, "mSeleccionarTodo");
        QTest::keyClick(form->cont(), Qt::Key_Right);
        QCoreApplication::sendPostedEvents();
        ASSERT_TRUE(form->PageOwed().Pending());
        const int atOnce = form->PageOwed().DrawnAtOnce();
        r.read(*form, m_dir.path());
        if (r.pageAsItIs) {
            // What was left was drawn once, for the reader; the page put
            // back after it leaves nothing to draw again.
            EXPECT_EQ(form->PageOwed().DrawnAtOnce(), atOnce + 1);
            EXPECT_FALSE(form->PageOwed().Pending()) << "the page was drawn again after the reader";
        }
        Idle(*form);
        const QImage got = form->cont()->Pixels().copy();
        const std::vector<QImage> gotFaces = Faces(*form);

        std::unique_ptr<Form1> fresh = FreshInstead(form);
        EXPECT_EQ(PixelsOff(got, fresh->cont()->Pixels()), 0) << "not a fresh window's page";
        EXPECT_EQ(FacesOff(gotFaces, Faces(*fresh)), 0) << "faces not a fresh window's";
    }
}

// When no memory can be had for a second page picture, each such reader
// takes the page as before: its file is the same, and the page, drawn back
// while idle, is a fresh window's.
TEST_F(FlattenedPageTest, AReaderWithoutMemoryForTheKeptPageDrawsThePageBack)
{
    std::unique_ptr<Form1> fresh = Open();
    const QImage want = fresh->cont()->Pixels().copy();
    const qint64 pageBytes = want.sizeInBytes();
    fresh->GuardarBitmap(m_dir.filePath(QStringLiteral("want.bmp")), 0);
    const QImage wantFile(m_dir.filePath(QStringLiteral("want.bmp")));
    fresh.reset();
    ASSERT_FALSE(wantFile.isNull());

    std::unique_ptr<Form1> form = Open();
    const int bands = form->PageOwed().BandsDrawn();
    {
        const auto refused = rf::test::ScopedReplace(
            rf::LargeImageMemoryTest(), std::function<bool(qint64)>([pageBytes](qint64 bytes) { return bytes < pageBytes; }));
        form->GuardarBitmap(m_dir.filePath(QStringLiteral("got.bmp")), 0);
    }
    EXPECT_EQ(PixelsOff(QImage(m_dir.filePath(QStringLiteral("got.bmp"))), wantFile), 0);
    Idle(*form);
    EXPECT_GT(form->PageOwed().BandsDrawn(), bands) << "the page was not drawn back while idle";
    EXPECT_FALSE(form->PageOwed().Pending());
    EXPECT_EQ(PixelsOff(form->cont()->Pixels(), want), 0) << "not a fresh window's page";
}
