// An edit far larger than the window's view (every box moved, its Ctrl+Z,
// every box deleted and brought back) draws what the window shows first and
// the rest of the page once the window is idle. What the window shows is
// right at once; whatever reads the page before the rest is drawn (an
// export, a plug-in's surface, a save's thumbnail, a scroll) gets the page
// a fresh window opening the same document draws, pixel for pixel.
#include "form_fixture.h"
#include "grid_page.h"

#include "app/box_control.h"
#include "app/owed_page.h"
#include "app/page_widget.h"
#include "docfile/document_file.h"
#include "model/codes.h"
#include "platform/dispatch.h"
#include "tests/support/menu_shortcut.h"
#include "tests/support/page_pixel.h"
#include "tests/support/pictures_drawn.h"
#include "tests/support/print_to_pdf.h"
#include "tests/support/png_bytes.h"
#include "tests/support/wait.h"

#include <QApplication>
#include <QImage>
#include <QMetaProperty>
#include <QPaintEvent>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>

namespace {

constexpr int kColumns = 24;
constexpr int kRows = 30;

// A page several times the window's view: boxes in a grid, each linked to
// the one above it, alpha shadows, the grid painted, a picture every
// eleventh box.
void WritePage(const QString &path)
{
    rf::Document doc;
    doc.ResetDefault();
    doc.DoSh = true;
    doc.TipoSombra = 2;
    doc.Grid = true;
    doc.GridP = true;
    MakeGridPage(doc, kColumns, kRows, true, 0, 0, [](rf::BoxData &b, int i) {
        if (i % 11 == 0) {
            QImage photo(48, 32, QImage::Format_RGB32);
            photo.fill(QColor::fromHsv((i * 37) % 360, 180, 220));
            b.PicArray = rf::test::PngBytes(photo);
            b.PictureName = QStringLiteral("foto_%1.png").arg(i);
            b.UsePicture = true;
        }
    });
    ASSERT_TRUE(rf::GuardarEsquema(doc, path, false, {}));
}

// The page and the faces as they are, nothing drawn first.
struct Shown
{
    QImage page;
    std::vector<QImage> faces;
};

Shown AsItIs(Form1 &f)
{
    Shown s;
    s.page = f.cont()->Pixels().copy();
    for (int i = 0; i < f.doc().Count(); ++i)
        s.faces.push_back(f.cuadro(i)->SurfaceImage().copy());
    return s;
}

// Pixels of `got` other than `want`'s within `within` (the whole page when
// empty); -1 when the sizes differ.
int PixelsOff(const QImage &got, const QImage &want, QRect within = QRect())
{
    if (got.size() != want.size())
        return -1;
    if (within.isEmpty())
        within = got.rect();
    within &= got.rect();
    int off = 0;
    for (int y = within.top(); y <= within.bottom(); ++y)
        for (int x = within.left(); x <= within.right(); ++x)
            off += got.pixel(x, y) != want.pixel(x, y);
    return off;
}

// The faces of `got` other than `want`'s; -1 when the counts differ.
int FacesOff(const Shown &got, const Shown &want)
{
    if (got.faces.size() != want.faces.size())
        return -1;
    int off = 0;
    for (size_t i = 0; i < got.faces.size(); ++i)
        off += PixelsOff(got.faces[i], want.faces[i]) != 0;
    return off;
}

class OwedPageTest : public FormFixture
{
protected:
    void SetUp() override
    {
        FormFixture::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        const QString path = m_dir.filePath(QStringLiteral("grid.qzm"));
        WritePage(path);
        form = Open(path);
        // A click on a box in sight, so that the keys reach the page.
        QTest::mouseClick(form->cont(), Qt::LeftButton, {}, form->cuadro(1)->geometry().center());
        QApplication::processEvents();
        ASSERT_TRUE(QRect(QPoint(0, 0), form->cont()->size()).width() > 2 * form->PageViewRect().width());
    }

    std::unique_ptr<Form1> Open(const QString &path)
    {
        std::unique_ptr<Form1> f = Started(path);
        f->timer(QStringLiteral("TimerFlash"))->stop();
        EXPECT_TRUE(rf::test::WaitFor([&] {
            QApplication::processEvents();
            return rf::test::PicturesAndShadowsDrawn(f->doc());
        }));
        return f;
    }

    // A fresh window opening what `form` holds, its page drawn whole.
    std::unique_ptr<Form1> FreshWindow()
    {
        const QString path = m_dir.filePath(QStringLiteral("now_%1.qzm").arg(++m_saved));
        rf::Document copy = form->doc();
        EXPECT_TRUE(rf::GuardarEsquema(copy, path, false, {}));
        std::unique_ptr<Form1> fresh = Open(path);
        fresh->RedibujarTodo(nullptr, false, 0, false);
        QApplication::processEvents();
        EXPECT_FALSE(fresh->PageOwed().Pending());
        return fresh;
    }

    // The page and the faces of a fresh window opening what `form` holds.
    Shown Fresh() { return AsItIs(*FreshWindow()); }

    // Every box selected and moved right by a key, as the user does it.
    void MoveEveryBox()
    {
        rf::test::Shortcut(*form, "mSeleccionarTodo");
        QTest::keyClick(form->cont(), m_key);
        m_key = m_key == Qt::Key_Left ? Qt::Key_Right : Qt::Key_Left;
    }
    Qt::Key m_key = Qt::Key_Left;

    bool Owed() const { return form->PageOwed().Pending(); }

    // `f`'s page finished while the window is idle, its pictures there.
    static void Finish(Form1 &f)
    {
        EXPECT_TRUE(rf::test::WaitFor([&] {
            QApplication::processEvents();
            return !f.PageOwed().Pending() && rf::test::PicturesAndShadowsDrawn(f.doc());
        }));
    }

    QTemporaryDir m_dir;
    int m_saved = 0;
    std::unique_ptr<Form1> form;
};

} // namespace

// The part in sight is drawn at the key, the rest once the window is idle:
// then the page and every face are a fresh window's.
TEST_F(OwedPageTest, AnEveryBoxEditShowsTheViewAtOnceAndFinishesThePageWhenIdle)
{
    const std::function<void()> edits[] = {
        [&] { MoveEveryBox(); },
        [&] { rf::test::Shortcut(*form, "mDeshacer"); },
        [&] {
            rf::test::Shortcut(*form, "mSeleccionarTodo");
            QTest::keyClick(form->cont(), Qt::Key_Delete);
            QApplication::processEvents();
            rf::test::Shortcut(*form, "mDeshacer");
        },
    };
    const char *names[] = {"every box moved right", "its Ctrl+Z", "every box deleted, then Ctrl+Z"};
    for (size_t e = 0; e < std::size(edits); ++e) {
        SCOPED_TRACE(names[e]);
        edits[e]();
        // Only the events the edit posted: the rest waits for the window
        // to be idle.
        QCoreApplication::sendPostedEvents();
        ASSERT_TRUE(Owed()) << "the edit drew the whole page at once";
        const QRect view = form->PageViewRect();
        EXPECT_FALSE(form->PageOwed().Owed().intersects(view));
        const Shown now = AsItIs(*form);
        EXPECT_TRUE(rf::test::WaitFor([&] {
            QApplication::processEvents();
            return rf::test::PicturesAndShadowsDrawn(form->doc());
        }));
        const Shown want = Fresh();
        EXPECT_EQ(PixelsOff(now.page, want.page, view), 0) << "in sight, before the rest is drawn";
        // The rest, drawn while nothing else happens.
        ASSERT_TRUE(rf::test::WaitFor([&] {
            QApplication::processEvents();
            return !Owed();
        }));
        const Shown done = AsItIs(*form);
        EXPECT_EQ(PixelsOff(done.page, want.page), 0);
        EXPECT_EQ(FacesOff(done, want), 0) << "faces differing from a fresh window's";
    }
}

// Right after an every-box edit, a box changed outside a redraw, as a
// plug-in sets a box's colour by name, shows its change once the page is
// finished: a box in sight, one reaching into the part left to draw, and
// one wholly in it (that part's drawing paints it).
TEST_F(OwedPageTest, BoxesChangedBeforeTheRestIsDrawnShowTheirChange)
{
    MoveEveryBox();
    QCoreApplication::sendPostedEvents();
    ASSERT_TRUE(Owed());
    const QRegion owed = form->PageOwed().Owed();
    int inSight = -1, across = -1, within = -1;
    for (int i = 0; i < form->doc().Count(); ++i) {
        const QRect g = form->cuadro(i)->geometry().adjusted(-4, -4, 4, 4);
        if ((QRegion(g) - owed).isEmpty())
            within = within < 0 ? i : within;
        else if (owed.intersects(g))
            across = across < 0 ? i : across;
        else if (form->PageViewRect().contains(g))
            inSight = inSight < 0 ? i : inSight;
    }
    ASSERT_GE(inSight, 0);
    ASSERT_GE(across, 0);
    ASSERT_GE(within, 0);
    for (int i : {inSight, across, within})
        rf::Dispatch::set(form->cuadro(i), QStringLiteral("BackColor"), 0x00C0FF);
    ASSERT_TRUE(Owed());
    EXPECT_TRUE(rf::test::WaitFor([&] {
        QApplication::processEvents();
        return !Owed() && rf::test::PicturesAndShadowsDrawn(form->doc());
    }));
    const Shown want = Fresh();
    const Shown done = AsItIs(*form);
    EXPECT_EQ(PixelsOff(done.page, want.page), 0);
    EXPECT_EQ(FacesOff(done, want), 0) << "faces differing from a fresh window's";
}

// Right after an every-box edit, before the window was idle, each reader of
// the page gets the whole page: the page picture by name, the by-name
// surface a plug-in draws on, a save's thumbnail; and a scroll to the far
// corner shows that corner drawn, drawing no more than it brings into sight
// with its margin.
TEST_F(OwedPageTest, WhateverReadsThePageRightAfterTheEditGetsItWhole)
{
    struct Reader
    {
        const char *name;
        std::function<void()> read;
        // The reader flattens the page and draws it back for the window,
        // the part in sight first; or it shows a part (a scroll), drawing
        // that part alone.
        bool drawsBack;
    };
    const QString bmp = m_dir.filePath(QStringLiteral("page.bmp"));
    const Reader readers[] = {
        {"GuardarBitmap by name",
         [&] { rf::Dispatch::call(form.get(), QStringLiteral("GuardarBitmap"), {bmp}, rf::CallKind::Method); },
         true},
        {"the page's surface by name",
         [&] {
             QObject *s = rf::Dispatch::get(form.get(), QStringLiteral("cCont")).value<QObject *>();
             ASSERT_TRUE(s);
             rf::Dispatch::get(s, QStringLiteral("ForeColor"));
         },
         false},
        {"a save by Ctrl+G (its thumbnail)",
         [&] { form->GuardarEsquema(m_dir.filePath(QStringLiteral("saved.qzm")), true); }, true},
        {"a scroll to the far corner",
         [&] {
             for (const char *name : {"hs", "vs"})
                 if (auto *bar = form->findChild<QScrollBar *>(QString::fromLatin1(name)))
                     bar->setValue(bar->maximum());
             EXPECT_TRUE(Owed()) << "the scroll drew all that was owed";
         },
         true},
    };
    for (const Reader &r : readers) {
        SCOPED_TRACE(r.name);
        MoveEveryBox();
        QCoreApplication::sendPostedEvents();
        ASSERT_TRUE(Owed());
        r.read();
        QImage inSight;
        if (r.drawsBack) {
            // What the window shows after the reading is drawn at once.
            EXPECT_FALSE(form->PageOwed().Owed().intersects(form->PageViewRect()));
            inSight = form->cont()->Pixels().copy(form->PageViewRect());
            Finish(*form);
        } else {
            EXPECT_FALSE(Owed());
        }
        const Shown got = AsItIs(*form);
        EXPECT_TRUE(rf::test::WaitFor([&] {
            QApplication::processEvents();
            return rf::test::PicturesAndShadowsDrawn(form->doc());
        }));
        const Shown want = Fresh();
        EXPECT_EQ(PixelsOff(got.page, want.page), 0);
        if (!inSight.isNull())
            EXPECT_EQ(PixelsOff(inSight, want.page.copy(form->PageViewRect())), 0) << "in sight at once";
        // Back to the top left for the next.
        for (const char *name : {"hs", "vs"})
            if (auto *bar = form->findChild<QScrollBar *>(QString::fromLatin1(name)))
                bar->setValue(bar->minimum());
        QApplication::processEvents();
    }
    // The picture written by name is the page.
    QImage written(bmp);
    ASSERT_FALSE(written.isNull());
}

namespace {

// Counts the page's paints, and those that showed a pixel still left to
// draw (the page from before the edit).
class PaintsOwed : public QObject
{
public:
    explicit PaintsOwed(Form1 &f) : m_form(f) {}
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
            if (m_form.PageOwed().Owed().intersects(static_cast<QPaintEvent *>(event)->region()))
                ++showingOwed;
        }
        return QObject::eventFilter(watched, event);
    }
    int paints = 0;
    int showingOwed = 0;

private:
    Form1 &m_form;
};

} // namespace

// The window made twice as large right after an every-box edit, before it
// is idle: what comes into sight is drawn before the window shows it, and
// no more than that with its margin; no paint shows the page from before
// the edit.
TEST_F(OwedPageTest, AWindowGrownRightAfterTheEditShowsThePageAsItIsNow)
{
    const std::function<void()> edits[] = {
        [&] { MoveEveryBox(); },
        [&] {
            rf::test::Shortcut(*form, "mSeleccionarTodo");
            QTest::keyClick(form->cont(), Qt::Key_Delete);
            QApplication::processEvents();
            rf::test::Shortcut(*form, "mDeshacer");
        },
    };
    const char *names[] = {"every box moved right", "every box deleted, then Ctrl+Z"};
    const QSize small = form->size();
    for (size_t e = 0; e < std::size(edits); ++e) {
        SCOPED_TRACE(names[e]);
        form->resize(small);
        Finish(*form);
        edits[e]();
        QCoreApplication::sendPostedEvents();
        ASSERT_TRUE(Owed());
        PaintsOwed paints(*form);
        form->cont()->installEventFilter(&paints);
        form->resize(small * 2);
        // The window's resize and its paints, nothing that waits for an
        // idle moment.
        QCoreApplication::sendPostedEvents();
        QApplication::processEvents();
        form->cont()->removeEventFilter(&paints);
        const QRect view = form->PageViewRect();
        ASSERT_GT(view.width(), small.width());
        EXPECT_GT(paints.paints, 0);
        EXPECT_EQ(paints.showingOwed, 0) << "a paint showed the page from before the edit";
        EXPECT_FALSE(form->PageOwed().Owed().intersects(view));
        EXPECT_TRUE(Owed()) << "the larger window drew all that was owed";
        const QImage inSight = form->cont()->Pixels().copy(view);
        EXPECT_TRUE(rf::test::WaitFor([&] {
            QApplication::processEvents();
            return rf::test::PicturesAndShadowsDrawn(form->doc());
        }));
        Finish(*form);
        const Shown want = Fresh();
        EXPECT_EQ(PixelsOff(inSight, want.page.copy(view)), 0) << "in sight, before the rest is drawn";
        EXPECT_EQ(PixelsOff(AsItIs(*form).page, want.page), 0);
    }
}

namespace {

// The first page of a PDF file, rendered beside it.
QImage PdfPage(const QString &pdf)
{
    return rf::test::RenderPdfPage(pdf, pdf + QStringLiteral("_page"));
}

} // namespace

// An export, a print to PDF and the page picture a plug-in asks for, taken
// right after an every-box edit, before the window was idle, give what the
// same reader gives in a fresh window opening the same document. What was
// left to draw is drawn by the export's own redraw of the page, not by one
// of its own first.
TEST_F(OwedPageTest, ExportsRightAfterTheEditAreAFreshWindows)
{
    struct Export
    {
        const char *name;
        const char *file;
        std::function<void(Form1 &, const QString &)> run;
        std::function<QImage(const QString &)> read;
    };
    const auto picture = [](const QString &path) { return QImage(path).convertToFormat(QImage::Format_RGB32); };
    const Export exports[] = {
        {"BMP (GuardarBitmap with no surface)", "page.bmp",
         [](Form1 &f, const QString &path) { f.GuardarBitmap(path); }, picture},
        {"a plug-in's page picture (GuardarBitmap by name)", "plugin.bmp",
         [](Form1 &f, const QString &path) {
             rf::Dispatch::call(&f, QStringLiteral("GuardarBitmap"), {path}, rf::CallKind::Method);
         },
         picture},
        {"print to PDF", "page.pdf", rf::test::PrintToPdf, PdfPage},
        // Last: a JPEG export leaves the flattened page in the window, and
        // the edit after it draws the whole page again.
        {"JPEG", "page.jpg",
         [](Form1 &f, const QString &path) { f.GuardarJPG(path, 90, QString(), 0, QString()); }, picture},
    };
    for (const Export &e : exports) {
        SCOPED_TRACE(e.name);
        MoveEveryBox();
        QCoreApplication::sendPostedEvents();
        ASSERT_TRUE(Owed());
        const QString got = m_dir.filePath(QStringLiteral("got_") + QLatin1String(e.file));
        const int atOnce = form->PageOwed().DrawnAtOnce();
        e.run(*form, got);
        EXPECT_EQ(form->PageOwed().DrawnAtOnce(), atOnce) << "the page was drawn twice";
        // The page drawn back for the window after the export: what the
        // window shows at once, the rest when it is idle.
        EXPECT_FALSE(form->PageOwed().Owed().intersects(form->PageViewRect()));
        Finish(*form);
        std::unique_ptr<Form1> fresh = FreshWindow();
        const QString want = m_dir.filePath(QStringLiteral("want_") + QLatin1String(e.file));
        e.run(*fresh, want);
        Finish(*fresh);
        const QImage a = e.read(got), b = e.read(want);
        ASSERT_FALSE(a.isNull());
        EXPECT_EQ(PixelsOff(a, b), 0);
        // The window's own page is whole again too, and so is every face
        // (a print repaints every box while part of the page is left to
        // draw).
        const Shown mine = AsItIs(*form), theirs = AsItIs(*fresh);
        EXPECT_EQ(PixelsOff(mine.page, theirs.page), 0);
        EXPECT_EQ(FacesOff(mine, theirs), 0) << "faces differing from a fresh window's";
    }
}

// A page flattened for an export or a print, with nothing left to draw
// before, is put back as it was (a file written from it, a save's
// thumbnail), or drawn back for the window as an every-box edit is (a
// print, whose boxes are drawn otherwise): the part in sight at once and
// right, the rest when the window is idle. Afterwards the page keeps its
// record, grid dots included: the next small edit draws again only near
// its change.
TEST_F(OwedPageTest, APageFlattenedForAReaderIsDrawnBackInSightFirst)
{
    struct Reader
    {
        const char *name;
        std::function<void(Form1 &)> read;
        bool putBack;
    };
    const QString bmp = m_dir.filePath(QStringLiteral("page.bmp"));
    const QString pdf = m_dir.filePath(QStringLiteral("page.pdf"));
    const Reader readers[] = {
        {"BMP", [&](Form1 &f) { f.GuardarBitmap(bmp); }, true},
        {"a plug-in's page picture",
         [&](Form1 &f) { rf::Dispatch::call(&f, QStringLiteral("GuardarBitmap"), {bmp}, rf::CallKind::Method); },
         true},
        {"print to PDF", [&](Form1 &f) { rf::test::PrintToPdf(f, pdf); }, false},
        {"a save's thumbnail",
         [&](Form1 &f) { f.GuardarEsquema(m_dir.filePath(QStringLiteral("saved.qzm")), true); }, true},
    };
    for (const Reader &r : readers) {
        SCOPED_TRACE(r.name);
        Finish(*form);
        r.read(*form);
        QCoreApplication::sendPostedEvents();
        if (r.putBack)
            EXPECT_FALSE(Owed()) << "the page was not put back";
        else
            ASSERT_TRUE(Owed()) << "the page was drawn back whole at once";
        const QRect view = form->PageViewRect();
        EXPECT_FALSE(form->PageOwed().Owed().intersects(view));
        const Shown now = AsItIs(*form);
        std::unique_ptr<Form1> fresh = FreshWindow();
        const Shown want = AsItIs(*fresh);
        EXPECT_EQ(PixelsOff(now.page, want.page, view), 0) << "in sight, before the rest is drawn";
        Finish(*form);
        const Shown done = AsItIs(*form);
        EXPECT_EQ(PixelsOff(done.page, want.page), 0);
        EXPECT_EQ(FacesOff(done, want), 0) << "faces differing from a fresh window's";
        const rf::render::GridDotsUnder &dots = form->cont()->GridDots();
        EXPECT_TRUE(dots.Recorded());
        EXPECT_EQ(dots.Columns(), fresh->cont()->GridDots().Columns());
        EXPECT_EQ(dots.Rows(), fresh->cont()->GridDots().Rows());

        // A pixel marked far from the box the key moves: a redraw in part
        // leaves it.
        const QImage &page = form->cont()->Pixels();
        const QPoint far(page.width() - 3, page.height() - 3);
        const auto at = [&]() -> QRgb & { return rf::test::PixelBehindKey(form->cont()->Pixels(), far); };
        const QRgb was = at();
        at() = qRgb(1, 2, 3);
        QTest::keyClick(form->cont(), Qt::Key_Right);
        Finish(*form);
        EXPECT_EQ(at(), qRgb(1, 2, 3)) << "the key drew the whole page";
        at() = was;
        const Shown moved = AsItIs(*form), wantMoved = Fresh();
        EXPECT_EQ(PixelsOff(moved.page, wantMoved.page), 0);
        EXPECT_EQ(FacesOff(moved, wantMoved), 0) << "faces differing from a fresh window's";
    }
}

// The rest is drawn once the window has been idle for a moment. A redraw
// that is part of longer work (a print goes on writing its file) leaves a
// window that was busy, not idle, when that moment came: it waits for one
// idle moment more before the first band, and then draws it all.
TEST(OwedPageIdle, AWindowBusyPastTheIdleMomentWaitsForOneMore)
{
    QRegion owed(0, 0, 2000, 2000);
    const QRect view(0, 0, 200, 200);
    int redraws = 0;
    OwedPage *self = nullptr;
    OwedPage::Host host;
    host.owed = [&] { return owed; };
    host.view = [&] { return view; };
    host.busy = [] { return false; };
    host.redraw = [&] {
        ++redraws;
        const QRect band = self->DrawFirst(0, false, false);
        owed = band.isEmpty() ? QRegion() : owed.subtracted(band);
    };
    QObject parent;
    OwedPage page(host, &parent);
    self = &page;
    auto *timer = page.findChild<QTimer *>(QStringLiteral("pageOwed"));
    ASSERT_TRUE(timer);

    // What the first step drew, seen after it (connected after the page).
    int steps = 0, drawnAtFirstStep = -1;
    QObject::connect(timer, &QTimer::timeout, [&] {
        if (++steps == 1)
            drawnAtFirstStep = redraws;
    });

    page.Redrawn();
    // The window busy past the idle moment, its events not handled.
    QThread::msleep(OwedPage::kIdleMs + OwedPage::kLateMs + 50);
    ASSERT_TRUE(rf::test::WaitFor([&] {
        QCoreApplication::processEvents();
        return steps > 0;
    }));
    EXPECT_EQ(drawnAtFirstStep, 0) << "a band was drawn as soon as the busy window let the events run";
    EXPECT_TRUE(page.Pending());
    ASSERT_TRUE(rf::test::WaitFor([&] {
        QCoreApplication::processEvents();
        return !page.Pending();
    }));
    EXPECT_GT(redraws, 1) << "drawn a band at a time";
}

namespace {

// Every value a plug-in reads by name that a redraw may set: each box's own
// members, the window's own members (objects aside: asking for the page's
// surface draws what is left), and the page's and the scroll bars' size and
// place.
std::map<QString, QVariant> ByNameValues(Form1 &f)
{
    std::map<QString, QVariant> values;
    const auto take = [&](QObject *o, const QMetaObject &own, const QString &prefix) {
        const QMetaObject *m = o->metaObject();
        for (int p = own.propertyOffset(); p < m->propertyCount(); ++p) {
            const QMetaProperty prop = m->property(p);
            if (!prop.isReadable() || (prop.metaType().flags() & QMetaType::PointerToQObject))
                continue;
            const QString name = QString::fromLatin1(prop.name());
            values[prefix + name] = rf::Dispatch::get(o, name);
        }
    };
    take(&f, Form1::staticMetaObject, QStringLiteral("Form1."));
    for (int i = 0; i < f.doc().Count(); ++i) {
        QObject *box = rf::Dispatch::call(&f, QStringLiteral("cuadro"), {i}).value<QObject *>();
        take(box, qzmBox::staticMetaObject, QStringLiteral("cuadro(%1).").arg(i));
    }
    for (const char *control : {"cont", "hs", "vs"}) {
        QObject *c = rf::Dispatch::findChild(&f, QString::fromLatin1(control));
        for (const char *member : {"Left", "Top", "Width", "Height", "Max", "Value", "BackColor"}) {
            const QString name = QString::fromLatin1(member);
            if (c && rf::Dispatch::hasMember(c, name))
                values[QString::fromLatin1(control) + u'.' + name] = rf::Dispatch::get(c, name);
        }
    }
    return values;
}

// The names whose values differ, with both values.
QStringList Differing(const std::map<QString, QVariant> &got, const std::map<QString, QVariant> &want)
{
    QStringList off;
    for (const auto &[name, value] : want) {
        const auto it = got.find(name);
        if (it == got.end())
            off << name + QStringLiteral(" missing");
        else if (!(it->second == value))
            off << QStringLiteral("%1: %2, a whole redraw gives %3").arg(name, it->second.toString(), value.toString());
    }
    return off;
}

class RedrawLeavingPartTest : public FormFixture
{
protected:
    // 160 boxes in 10 columns, linked, in a 500 x 400 window.
    void SetUp() override
    {
        FormFixture::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        rf::Document doc;
        doc.ResetDefault();
        for (int i = 1; i < 160; ++i)
            doc.AddBoxFromBox0();
        const rf::BoxData &first = doc.Box(0);
        const float stepX = first.Width + 240, stepY = first.Height + 240;
        for (int i = 0; i < doc.Count(); ++i) {
            rf::BoxData &b = doc.MutableBox(i);
            b.Left = 240 + float(i % 10) * stepX;
            b.Top = 240 + float(i / 10) * stepY;
            b.Caption = QStringLiteral("Cuadro %1").arg(i);
            b.Visible = true;
        }
        for (int i = 1; i < doc.Count(); ++i)
            doc.Ligar(i >= 10 ? i - 10 : i - 1, i);
        const QString path = m_dir.filePath(QStringLiteral("columns.qzm"));
        ASSERT_TRUE(rf::GuardarEsquema(doc, path, false, {}));
        form = Started(path);
        form->timer(QStringLiteral("TimerFlash"))->stop();
        form->resize(500, 400);
        ASSERT_TRUE(rf::test::WaitFor([&] {
            QApplication::processEvents();
            return rf::test::PicturesAndShadowsDrawn(form->doc()) && !form->PageOwed().Pending();
        }));
        QTest::mouseClick(form->cont(), Qt::LeftButton, {}, form->cuadro(1)->geometry().center());
        QApplication::processEvents();
    }
    void TearDown() override
    {
        form.reset();
        FormFixture::TearDown();
    }

    QObject *Box(int i) { return rf::Dispatch::call(form.get(), QStringLiteral("cuadro"), {i}).value<QObject *>(); }

    QTemporaryDir m_dir;
    std::unique_ptr<Form1> form;
};

} // namespace

// A plug-in's redraw while part of the page is left for later sets on every
// box, in sight or not, what a whole redraw sets (a box without a picture
// gets BackStyle 1): read by name at once, every value is the one a whole
// redraw of the same document leaves.
TEST_F(RedrawLeavingPartTest, APluginReadsWhatAWholeRedrawSetsAtOnce)
{
    rf::test::Shortcut(*form, "mSeleccionarTodo");
    QTest::keyClick(form->cont(), Qt::Key_Right);
    QCoreApplication::sendPostedEvents();
    ASSERT_TRUE(form->PageOwed().Pending());
    for (int i : {159, 0})
        rf::Dispatch::set(Box(i), QStringLiteral("BackStyle"), 0);
    for (int i = 0; i < form->doc().Count(); ++i) {
        QObject *b = Box(i);
        rf::Dispatch::set(b, QStringLiteral("Left"), rf::Dispatch::get(b, QStringLiteral("Left")).toDouble() + 15);
    }
    rf::Dispatch::call(form.get(), QStringLiteral("RedibujarTodo"), {}, rf::CallKind::Method);
    ASSERT_TRUE(form->PageOwed().Pending()) << "the redraw drew the whole page";
    const std::map<QString, QVariant> partly = ByNameValues(*form);
    for (int i : {159, 0})
        EXPECT_EQ(rf::Dispatch::get(Box(i), QStringLiteral("BackStyle")).toInt(), 1) << "cuadro(" << i << ")";

    // The same document drawn whole (the page touched since its last
    // redraw is drawn whole), no undo level recorded.
    form->cont()->Pixels().setPixel(0, 0, 0xFF123456);
    form->RedibujarTodo(nullptr, false, rf::kRedrawNoUndo, false);
    ASSERT_FALSE(form->PageOwed().Pending());
    const QStringList off = Differing(partly, ByNameValues(*form));
    EXPECT_TRUE(off.isEmpty()) << qPrintable(off.join(QLatin1Char('\n')));
}

// The same when the redraw has nothing in sight to draw again: a box out of
// sight given BackStyle 0 by name while part of the page is left for later
// reads 1 once the page is redrawn, as after a whole redraw.
TEST_F(RedrawLeavingPartTest, ARedrawWithNothingInSightToDrawSetsWhatAWholeRedrawSets)
{
    rf::test::Shortcut(*form, "mSeleccionarTodo");
    QTest::keyClick(form->cont(), Qt::Key_Right);
    QCoreApplication::sendPostedEvents();
    ASSERT_TRUE(form->PageOwed().Pending());
    rf::Dispatch::set(Box(159), QStringLiteral("BackStyle"), 0);
    rf::Dispatch::call(form.get(), QStringLiteral("RedibujarTodo"), {}, rf::CallKind::Method);
    EXPECT_EQ(rf::Dispatch::get(Box(159), QStringLiteral("BackStyle")).toInt(), 1);
    rf::Dispatch::call(form.get(), QStringLiteral("RedibujarTodo"), {}, rf::CallKind::Method);
    EXPECT_EQ(rf::Dispatch::get(Box(159), QStringLiteral("BackStyle")).toInt(), 1);
}

namespace {

// Boxes of four shapes in rows of eight, linked, grid dots three pixels wide.
class WideDotsTest : public FormFixture
{
protected:
    void SetUp() override
    {
        FormFixture::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        rf::Document doc;
        doc.ResetDefault();
        doc.FondoTipo = 0;
        doc.fondocolor = 0xFFFFFF;
        doc.DoSh = true;
        doc.TipoSombra = 2;
        doc.dibujarlimites = false;
        for (int i = 1; i < 40; ++i)
            doc.AddBoxFromBox0();
        for (int i = 0; i < doc.Count(); ++i) {
            rf::BoxData &b = doc.MutableBox(i);
            b.Left = 240 + float(i % 8) * 1440;
            b.Top = 240 + float(i / 8) * 690;
            b.Width = 1200;
            b.Height = 450;
            b.Caption = QStringLiteral("Cuadro %1").arg(i);
            b.Visible = true;
            b.Shape = qint16(i % 4);
        }
        for (int i = 1; i < doc.Count(); ++i)
            doc.Ligar(i >= 8 ? i - 8 : i - 1, i);
        ShowGridDots(doc, true, 105, 90, 3);
        doc.EstiloLinea = 1;
        doc.Flechas = true;
        m_path = m_dir.filePath(QStringLiteral("dots.qzm"));
        ASSERT_TRUE(rf::GuardarEsquema(doc, m_path, false, {}));
    }
    std::unique_ptr<Form1> Open(const QString &path)
    {
        std::unique_ptr<Form1> f = Started(path);
        f->timer(QStringLiteral("TimerFlash"))->stop();
        EXPECT_TRUE(rf::test::WaitFor([&] {
            QApplication::processEvents();
            return rf::test::PicturesAndShadowsDrawn(f->doc()) && !f->PageOwed().Pending();
        }));
        return f;
    }
    QTemporaryDir m_dir;
    QString m_path;
};

} // namespace

// Grid dots three pixels wide in a small window: an edit of every box, then
// two drags, each leaving part of the page for later, drawn in idle bands
// wherever they begin and end: once idle, the page is a fresh window's, the
// dots whole on both sides of every band's edge.
TEST_F(WideDotsTest, DotsAcrossTheBandsEdgesAreWhole)
{
    for (int trial = 0; trial < 4; ++trial) {
        SCOPED_TRACE(trial);
        std::unique_ptr<Form1> form = Open(m_path);
        form->resize(300, 220);
        EXPECT_TRUE(rf::test::WaitFor([&] {
            QApplication::processEvents();
            return !form->PageOwed().Pending();
        }));
        QTest::mouseClick(form->cont(), Qt::LeftButton, {}, form->cuadro(0)->geometry().center());
        rf::test::Shortcut(*form, "mSeleccionarTodo");
        QTest::keyClick(form->cont(), trial % 2 == 0 ? Qt::Key_Right : Qt::Key_Down);
        QCoreApplication::sendPostedEvents();
        EXPECT_TRUE(form->PageOwed().Pending());
        const int bands = form->PageOwed().BandsDrawn();
        for (int d = 0; d < 2; ++d) {
            const int box = (trial * 3 + d * 5) % 6;
            const QPoint at = form->cuadro(box)->geometry().center();
            const QPoint by((trial * 7 + d * 13) % 61 - 30, (trial * 11 + d * 5) % 41 - 20);
            QTest::mousePress(form->cont(), Qt::LeftButton, {}, at);
            QTest::mouseMove(form->cont(), at + by / 2);
            QTest::mouseMove(form->cont(), at + by);
            QTest::mouseRelease(form->cont(), Qt::LeftButton, {}, at + by);
            QCoreApplication::sendPostedEvents();
        }
        EXPECT_TRUE(rf::test::WaitFor([&] {
            QApplication::processEvents();
            return !form->PageOwed().Pending() && rf::test::PicturesAndShadowsDrawn(form->doc());
        }));
        EXPECT_GT(form->PageOwed().BandsDrawn(), bands) << "nothing was drawn in bands";
        const QString path = m_dir.filePath(QStringLiteral("t%1.qzm").arg(trial));
        rf::Document copy = form->doc();
        ASSERT_TRUE(rf::GuardarEsquema(copy, path, false, {}));
        std::unique_ptr<Form1> fresh = Open(path);
        fresh->cont()->Pixels().setPixel(0, 0, 0xFF123456);
        fresh->RedibujarTodo(nullptr, false, 0, false);
        EXPECT_EQ(PixelsOff(form->cont()->Pixels(), fresh->cont()->Pixels()), 0);
    }
}
