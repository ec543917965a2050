// Boxes far off the page, one of them deleted from a selection: every box's
// face is what a fresh window opening the saved document draws. The box
// after the deleted one takes its index, and with it the face that showed
// the deleted box; lying off the page too, that face is reached by no part
// of the page drawn again, and still takes its turn.
#include "form_fixture.h"

#include "app/box_control.h"
#include "app/owed_page.h"
#include "app/page_widget.h"
#include "docfile/document_file.h"
#include "platform/dispatch.h"
#include "tests/support/menu_shortcut.h"
#include "tests/support/pictures_drawn.h"
#include "tests/support/wait.h"

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

namespace {

bool SameImage(const QImage &got, const QImage &want)
{
    return got.size() == want.size()
           && got.convertToFormat(QImage::Format_ARGB32) == want.convertToFormat(QImage::Format_ARGB32);
}

class FarBoxDelete : public FormFixture
{
protected:
    // Six captioned boxes in two rows, linked in a chain; boxes 2 and 3 at
    // `far` twips (box 3 a little further left).
    QString Page(const QString &dir, float far)
    {
        rf::Document doc;
        doc.ResetDefault();
        doc.FondoTipo = 0;
        doc.fondocolor = 0xFFFFFF;
        doc.Grid = false;
        doc.GridP = false;
        doc.dibujarlimites = false;
        for (int i = 1; i < 6; ++i)
            doc.AddBoxFromBox0();
        for (int i = 0; i < 6; ++i) {
            rf::BoxData &b = doc.MutableBox(i);
            b.Left = 240 + float(i % 3) * 1800;
            b.Top = 240 + float(i / 3) * 900;
            b.Width = 1500;
            b.Height = 600;
            b.Caption = QStringLiteral("Cuadro %1").arg(i);
            b.Visible = true;
        }
        for (int i = 1; i < 6; ++i)
            doc.Ligar(i - 1, i);
        doc.MutableBox(2).Left = far;
        doc.MutableBox(2).Top = far;
        doc.MutableBox(3).Left = far - 3000;
        doc.MutableBox(3).Top = far;
        const QString path = dir + QStringLiteral("/start.qzm");
        EXPECT_TRUE(rf::GuardarEsquema(doc, path, false, {}));
        return path;
    }

    static void Idle(Form1 &f)
    {
        ASSERT_TRUE(rf::test::WaitFor([&] {
            QApplication::processEvents();
            return rf::test::PicturesAndShadowsDrawn(f.doc()) && !f.PageOwed().Pending();
        }));
    }
};

TEST_F(FarBoxDelete, NextBoxOffThePageShowsItsOwnCaption)
{
    struct Case
    {
        float far;  // twips
        const char *how;
    };
    // Beyond -491 520 twips (-32 768 px) a box's place on the window stops
    // at -32 768 px.
    const Case cases[] = {
        {-32768.f, "Delete"},
        {-32768.f * 15, "Delete"},
        {-40000.f * 15, "Delete"},
        {-32768.f, "mEliminarCuadro"},
        {-40000.f * 15, "mEliminarCuadro"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "at " << c.far << " twips, " << c.how);
        QTemporaryDir dir;
        auto f = Started(Page(dir.path(), c.far));
        f->resize(500, 400);
        f->timer(QStringLiteral("TimerFlash"))->stop();
        Idle(*f);
        // Every face read, as a plug-in reads them: the faces off the page
        // are drawn.
        for (int i = 0; i < f->doc().Count(); ++i)
            (void)f->cuadro(i)->SurfaceImage();
        // Box 2 alone selected by a plug-in, then deleted.
        rf::Dispatch::call(f.get(), QStringLiteral("SeleccionarSele"),
                           {double(c.far) - 10, double(c.far) - 10, double(c.far) + 1510, double(c.far) + 610},
                           rf::CallKind::Method);
        ASSERT_EQ(f->doc().BoxSelCount(), 1);
        if (QByteArray(c.how) == "Delete")
            QTest::keyClick(f->cont(), Qt::Key_Delete);
        else
            rf::test::Shortcut(*f, c.how);
        Idle(*f);
        ASSERT_EQ(f->doc().Count(), 5);
        ASSERT_EQ(f->doc().Box(2).Caption, QStringLiteral("Cuadro 3"));

        const QString path = dir.path() + QStringLiteral("/after.qzm");
        f->GuardarEsquema(path, false);
        auto fresh = Started(path);
        fresh->timer(QStringLiteral("TimerFlash"))->stop();
        Idle(*fresh);
        ASSERT_EQ(fresh->doc().Count(), 5);
        for (int i = 0; i < 5; ++i)
            EXPECT_TRUE(SameImage(f->cuadro(i)->SurfaceImage(), fresh->cuadro(i)->SurfaceImage())) << "face " << i;
        EXPECT_TRUE(SameImage(f->cont()->Image(), fresh->cont()->Image()));
    }
}

} // namespace
