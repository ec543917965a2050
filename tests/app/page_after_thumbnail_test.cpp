// The thumbnail of a save or of the minute's backup copy is made from the
// page flattened on the window's own page; afterwards the page shows again
// as it did before (grid dots, paper limits, each caption once), without a
// further undo level for that. (The thumbnail is described as leaving the
// page flattened until something draws it again; here a save and a backup
// copy draw it again at once. The flattening a plug-in or an export asks
// for still stays on the page.)
#include "form_fixture.h"
#include "save_by_keys.h"

#include "app/box_control.h"
#include "app/page_widget.h"

#include <QApplication>
#include <QFileInfo>
#include <QTest>

namespace {

class PageAfterThumbnail : public StartedFormFixture
{
protected:
    // Ten captioned boxes on a page with its grid dots and paper limits.
    void TenBoxes()
    {
        form->timer(QStringLiteral("TimerFlash"))->stop();
        rf::Document &d = form->doc();
        ShowGridDots(d, true, 150, 150, 1);
        d.dibujarlimites = true;
        d.AnchoPapel = QStringLiteral("300");
        d.AltoPapel = QStringLiteral("200");
        for (int i = 1; i < 10; ++i)
            form->NuevoCuadro(99);
        for (int i = 0; i < 10; ++i) {
            qzmBox *b = form->cuadro(i);
            b->setCaption(QStringLiteral("Caja %1").arg(i));
            b->Move(300 + 2100 * float(i % 4), 600 + 1500 * float(i / 4), 1800, 900);
        }
        d.QuitarSele();
        form->RedibujarTodo();
        QApplication::processEvents();
    }

    QImage Shown()
    {
        QApplication::processEvents();
        return form->cont()->grab().toImage();
    }

    int Level() { return form->property("NivelUndo").toInt(); }

    QTemporaryDir m_dir;
};

// How many pixels differ between two pictures of one size.
int Differing(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return a.width() * a.height();
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    int n = 0;
    for (int r = 0; r < x.height(); ++r)
        for (int c = 0; c < x.width(); ++c)
            n += x.pixel(c, r) != y.pixel(c, r) ? 1 : 0;
    return n;
}

}  // namespace

TEST_F(PageAfterThumbnail, TheBackupTickLeavesThePageAsItWas)
{
    TenBoxes();
    const QImage before = Shown();
    const int level = Level();
    QTimer *tick = form->timer(QStringLiteral("CopiaSeguridad"));
    ASSERT_TRUE(tick);
    ASSERT_TRUE(QMetaObject::invokeMethod(tick, "timeout"));
    EXPECT_TRUE(QFileInfo::exists(Form1::BackupPath()));
    EXPECT_EQ(Differing(Shown(), before), 0);
    // The thumbnail's redraw records its level, as ever; putting the page
    // back records none.
    EXPECT_EQ(Level(), level + 1);
    // Another tick: the same.
    ASSERT_TRUE(QMetaObject::invokeMethod(tick, "timeout"));
    EXPECT_EQ(Differing(Shown(), before), 0);
    EXPECT_EQ(Level(), level + 2);
    form->RedibujarTodo();
    EXPECT_EQ(Differing(Shown(), before), 0);
}

TEST_F(PageAfterThumbnail, ASaveLeavesThePageAsItWas)
{
    TenBoxes();
    const QImage before = Shown();
    const int level = Level();
    const QString path = m_dir.filePath(QStringLiteral("plan"));
    SaveByKeys(*form, path);
    ASSERT_TRUE(QFileInfo::exists(path + QStringLiteral(".qzm")));
    EXPECT_TRUE(m_messages->log().isEmpty());
    EXPECT_EQ(Differing(Shown(), before), 0);
    EXPECT_EQ(Level(), level + 1);
    // Saved again over it (answering Yes): the same.
    m_messages->answerMessage(rf::AnswerYes);
    SaveByKeys(*form, path);
    EXPECT_EQ(Differing(Shown(), before), 0);
    EXPECT_EQ(Level(), level + 2);

    // The flattening a plug-in asks for by name is left on the page for it
    // to read.
    ASSERT_TRUE(QMetaObject::invokeMethod(form.get(), "GuardarBitmap", Q_ARG(QString, QStringLiteral("nosave")),
                                          Q_ARG(QVariant, QVariant()), Q_ARG(int, 0)));
    EXPECT_GT(Differing(Shown(), before), 0);
}
