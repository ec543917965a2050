// The dock strip: rows, floating and docking, and the bars' places kept
// from one start to the next.
#include "command_fixture.h"

#include "app/dock_band.h"
#include "app/align_bar.h"
#include "app/dock_strip.h"
#include "app/font_bar.h"
#include "app/toolbar_windows.h"
#include "app/ventanas.h"
#include "platform/ini_file.h"

#include <QTemporaryDir>
#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

namespace {

struct Strip
{
    QWidget host;
    DockStrip *dock = new DockStrip(&host);
    QWidget *Bar(int w = 60, int h = 20)
    {
        auto *b = new QWidget;
        b->resize(w, h);
        return b;
    }
    void Add(const QString &key, int row, int w = 60, int h = 20)
    {
        dock->Add(key, w, h, w, h, key, row, 0, -1, false, true, false);
        dock->Capture(key, Bar(w, h));
    }
};

} // namespace

TEST(DockStripTest, RowsAreAddedOnTopIntoARowOrBelow)
{
    Strip s;
    QSignalSpy changed(s.dock, &DockStrip::SizeChanged);
    EXPECT_EQ(s.dock->RowCount(), 0);
    s.Add("a", 0);         // new top row
    s.Add("b", 0);         // new top row above a
    s.Add("c", 2);         // into row 2 (a's)
    s.Add("d", -1);        // new bottom row
    EXPECT_EQ(s.dock->RowCount(), 3);
    EXPECT_EQ(s.dock->GetRowByKey("b"), 1);
    EXPECT_EQ(s.dock->GetRowByKey("a"), 2);
    EXPECT_EQ(s.dock->GetRowByKey("c"), 2);
    EXPECT_EQ(s.dock->GetRowByKey("d"), 3);
    EXPECT_EQ(s.dock->PlaceInRow("c"), 1);
    EXPECT_GT(s.dock->Band("c")->x(), s.dock->Band("a")->x());
    EXPECT_EQ(s.host.height(), s.dock->Height());
    EXPECT_EQ(s.host.property("RowCount").toInt(), 3);
    EXPECT_GE(changed.count(), 3);
    // A key held already is not added again.
    s.Add("a", -1);
    EXPECT_EQ(s.dock->RowCount(), 3);
    EXPECT_EQ(s.dock->GetRowByKey("a"), 2);
    EXPECT_TRUE(s.dock->OwnsKey("A"));
    EXPECT_FALSE(s.dock->OwnsKey("x"));
    EXPECT_EQ(s.dock->GetRowByKey("x"), -1);
}

TEST(DockStripTest, FloatingAndDockingAgain)
{
    Strip s;
    s.Add("a", 0);
    s.Add("b", -1);
    QWidget *bar = s.dock->Bar("b");
    s.dock->setIsDocked("b", false);
    EXPECT_FALSE(s.dock->IsDocked("b"));
    EXPECT_TRUE(s.dock->OwnsKey("b"));
    EXPECT_EQ(s.dock->GetRowByKey("b"), -1);
    EXPECT_EQ(s.dock->RowCount(), 1);
    QWidget *win = s.dock->FloatingWindow("b");
    ASSERT_NE(win, nullptr);
    EXPECT_TRUE(win->isVisible());
    EXPECT_EQ(win->windowTitle(), QStringLiteral("b"));
    EXPECT_TRUE(win->isAncestorOf(bar));
    // Closing the floating window docks the bar in a new bottom row.
    win->close();
    EXPECT_TRUE(s.dock->IsDocked("b"));
    EXPECT_EQ(s.dock->GetRowByKey("b"), 2);
    EXPECT_TRUE(s.host.isAncestorOf(bar));
    EXPECT_FALSE(win->isVisible());
}

TEST(DockStripTest, BandsMoveBetweenRowsAndEmptyRowsGo)
{
    Strip s;
    s.Add("a", 0);
    s.Add("b", -1);
    s.Add("c", -1);
    s.dock->MoveBand("c", 1, 0);  // to the front of row 1
    EXPECT_EQ(s.dock->RowCount(), 2);
    EXPECT_EQ(s.dock->GetRowByKey("c"), 1);
    EXPECT_EQ(s.dock->PlaceInRow("c"), 0);
    EXPECT_EQ(s.dock->PlaceInRow("a"), 1);
    s.dock->MoveBand("b", 0, 0);  // a new row above all
    EXPECT_EQ(s.dock->GetRowByKey("b"), 1);
    EXPECT_EQ(s.dock->GetRowByKey("a"), 2);
    s.dock->MoveBand("b", 3, 0);  // a new row below all; its old row goes
    EXPECT_EQ(s.dock->RowCount(), 2);
    EXPECT_EQ(s.dock->GetRowByKey("b"), 2);
    // Widening a band resizes its bar and the row.
    s.dock->BandSizeChange("a", 200, 30, 200, 30);
    EXPECT_EQ(s.dock->Bar("a")->size(), QSize(200, 30));
    EXPECT_EQ(s.dock->Band("a")->width(), 200 + DockBand::kGrip);
}

TEST(DockStripTest, DraggingTheGripperMovesOrFloatsTheBand)
{
    QWidget window;
    window.resize(400, 200);
    auto *host = new QWidget(&window);
    host->resize(400, 10);
    auto *dock = new DockStrip(host);
    for (const char *k : {"a", "b"}) {
        dock->Add(QString::fromLatin1(k), 60, 20, 60, 20, QString::fromLatin1(k), -1, 0, -1, false, true, false);
        auto *bar = new QWidget;
        bar->resize(60, 20);
        dock->Capture(QString::fromLatin1(k), bar);
    }
    window.show();
    ASSERT_EQ(dock->RowCount(), 2);
    // Drag b's gripper up into row 1, to the right of a.
    DockBand *b = dock->Band(QStringLiteral("b"));
    QTest::mousePress(b, Qt::LeftButton, {}, QPoint(3, 5));
    const QPoint target = host->mapToGlobal(QPoint(150, 5));
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(b->mapFromGlobal(target)), QPointF(target), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(b, &release);
    EXPECT_EQ(dock->RowCount(), 1);
    EXPECT_EQ(dock->GetRowByKey(QStringLiteral("b")), 1);
    EXPECT_EQ(dock->PlaceInRow(QStringLiteral("b")), 1);
    // Dragged well away from the strip it floats.
    QTest::mousePress(b, Qt::LeftButton, {}, QPoint(3, 5));
    const QPoint away = host->mapToGlobal(QPoint(100, 150));
    QMouseEvent release2(QEvent::MouseButtonRelease, QPointF(b->mapFromGlobal(away)), QPointF(away), Qt::LeftButton,
                         Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(b, &release2);
    EXPECT_FALSE(dock->IsDocked(QStringLiteral("b")));
    // A double click on its gripper docks it again.
    QTest::mouseDClick(b, Qt::LeftButton, {}, QPoint(3, 5));
    EXPECT_TRUE(dock->IsDocked(QStringLiteral("b")));
    EXPECT_EQ(dock->GetRowByKey(QStringLiteral("b")), 2);
}

// Guards: a band stayed cut short behind its "more" button although its row
// had room for the whole bar.
TEST(DockStripTest, ABandGrowsOnceItsRowHasRoomForAllItHolds)
{
    Strip s;
    s.host.resize(300, 30);
    s.host.show();
    s.Add("a", 0, 100);
    s.Add("b", 1, 60);  // the same row
    int grown = 0;
    s.dock->SetGrowth("a", 250, [&] {
        ++grown;
        s.dock->BandSizeChange("a", 250, 20, 250, 20);
    });
    // 300 less b (60 + gripper + gap) leaves 230: no room for 250.
    EXPECT_EQ(s.dock->RoomInRow("a"), 300 - (60 + DockBand::kGrip + 2));
    EXPECT_EQ(grown, 0);
    EXPECT_EQ(s.dock->Band("a")->width(), 100 + DockBand::kGrip);
    // A wider strip: the band grows, once, in its own row and place.
    s.host.resize(600, 30);
    EXPECT_EQ(grown, 1);
    EXPECT_EQ(s.dock->Band("a")->width(), 250 + DockBand::kGrip);
    EXPECT_EQ(s.dock->GetRowByKey("a"), 1);
    EXPECT_EQ(s.dock->PlaceInRow("a"), 0);
    EXPECT_GE(s.dock->Band("b")->x(), s.dock->Band("a")->geometry().right());
    s.host.resize(200, 30);
    s.host.resize(700, 30);
    EXPECT_EQ(grown, 1);
    // A floating band waits until it is docked where there is room.
    s.Add("c", -1, 50);
    s.dock->setIsDocked("c", false);
    s.dock->SetGrowth("c", 120, [&] { s.dock->BandSizeChange("c", 120, 20, 120, 20); });
    EXPECT_EQ(s.dock->RoomInRow("c"), -1);
    EXPECT_EQ(s.dock->Band("c")->width(), 50 + DockBand::kGrip);
    s.dock->setIsDocked("c", true);
    EXPECT_EQ(s.dock->Band("c")->width(), 120 + DockBand::kGrip);
}

using Bars = CommandFixture;

TEST_F(Bars, FirstRunShowsNoBarAndEachMenuCommandDocksItOnTop)
{
    auto f = Start();
    DockStrip *dock = rf::Barras::DockOf(f->barHost());
    ASSERT_NE(dock, nullptr);
    EXPECT_EQ(dock->RowCount(), 0);
    EXPECT_FALSE(f->tbdock()->isVisible());
    EXPECT_FLOAT_EQ(f->AlturaBarras(), float(f->toolbar()->height()) * 15);
    rf::Barras::LoadToolbar(f->barHost(), QStringLiteral("ft"));
    EXPECT_EQ(dock->RowCount(), 1);
    EXPECT_TRUE(f->tbdock()->isVisible());
    EXPECT_FLOAT_EQ(f->AlturaBarras(), float(f->toolbar()->height() + f->tbdock()->height()) * 15);
    EXPECT_TRUE(f->IsFormLoaded(QStringLiteral("ft")) || rf::Ventanas::IsLoaded(QStringLiteral("ft")));
    rf::Barras::LoadToolbar(f->barHost(), QStringLiteral("al"));
    EXPECT_EQ(dock->GetRowByKey("al"), 1);
    EXPECT_EQ(dock->GetRowByKey("ft"), 2);
    // Choosing a bar that is shown already adds nothing.
    QWidget *ft = dock->Bar("ft");
    rf::Barras::LoadToolbar(f->barHost(), QStringLiteral("ft"));
    EXPECT_EQ(dock->RowCount(), 2);
    EXPECT_EQ(dock->Bar("ft"), ft);
    // An unknown key does nothing.
    rf::Barras::LoadToolbar(f->barHost(), QStringLiteral("xx"));
    EXPECT_FALSE(dock->OwnsKey("xx"));
    EXPECT_EQ(dock->RowCount(), 2);
}

TEST_F(Bars, PlacesAreKeptFromOneStartToTheNext)
{
    {
        auto f = Start();
        DockStrip *dock = rf::Barras::DockOf(f->barHost());
        for (const char *k : {"ft", "al", "ptb"})
            rf::Barras::LoadToolbar(f->barHost(), QString::fromLatin1(k));
        ASSERT_EQ(dock->RowCount(), 3);  // ptb, al, ft from the top
        dock->MoveBand("ft", 1, 1);      // beside ptb
        dock->setIsDocked("al", false);  // floating
        f->SaveToolbars();
    }
    auto ini = [this](const char *key) {
        return rf::IniFile::read(Ini(), QStringLiteral("toolbars"), QString::fromLatin1(key), QStringLiteral("?"));
    };
    EXPECT_EQ(ini("ft:loaded"), "1");
    EXPECT_EQ(ini("ft:docked"), "1");
    EXPECT_EQ(ini("ft:row"), "1");
    EXPECT_EQ(ini("al:loaded"), "1");
    EXPECT_EQ(ini("al:docked"), "0");
    EXPECT_EQ(ini("al:row"), "-1");
    EXPECT_EQ(ini("ptb:loaded"), "1");
    EXPECT_EQ(ini("ptb:docked"), "1");
    EXPECT_EQ(ini("ptb:row"), "1");

    {
        // Second start: ft finds no rows and takes a new top row, al comes
        // back floating, ptb joins the last row present.
        auto f = Start();
        DockStrip *dock = rf::Barras::DockOf(f->barHost());
        EXPECT_EQ(dock->RowCount(), 1);
        EXPECT_EQ(dock->GetRowByKey("ft"), 1);
        EXPECT_EQ(dock->GetRowByKey("ptb"), 1);
        EXPECT_EQ(dock->PlaceInRow("ptb"), 1);
        EXPECT_TRUE(dock->OwnsKey("al"));
        EXPECT_FALSE(dock->IsDocked("al"));
        ASSERT_NE(dock->FloatingWindow("al"), nullptr);
        EXPECT_TRUE(dock->FloatingWindow("al")->isVisible());
        // Only ptb is held at the next exit: the others keep their old values.
        f->SaveToolbars();
    }
    EXPECT_EQ(ini("al:docked"), "0");
    EXPECT_EQ(ini("ft:row"), "1");

    // A bar never opened in a run is written unloaded and keeps its place.
    rf::IniFile::write(Ini(), QStringLiteral("toolbars"), QStringLiteral("ptb:loaded"), QStringLiteral("0"));
    rf::IniFile::write(Ini(), QStringLiteral("toolbars"), QStringLiteral("al:loaded"), QStringLiteral("0"));
    {
        auto f = Start();
        EXPECT_FALSE(rf::Barras::DockOf(f->barHost())->OwnsKey("ptb"));
        f->SaveToolbars();
    }
    EXPECT_EQ(ini("ptb:loaded"), "0");
    EXPECT_EQ(ini("ptb:docked"), "1");
    EXPECT_EQ(ini("ptb:row"), "1");
    // A row that is not a number counts as 0.
    rf::IniFile::write(Ini(), QStringLiteral("toolbars"), QStringLiteral("ptb:row"), QStringLiteral("abc"));
    rf::IniFile::write(Ini(), QStringLiteral("toolbars"), QStringLiteral("ptb:loaded"), QStringLiteral("1"));
    {
        auto f = Start();
        DockStrip *dock = rf::Barras::DockOf(f->barHost());
        EXPECT_EQ(dock->GetRowByKey("ptb"), 1);
        EXPECT_EQ(dock->GetRowByKey("ft"), 2);
    }
}

// Guards: a bar restored at start was laid out while the window was still
// hidden, and the tool bar covered it for the rest of the run.
TEST_F(Bars, ABarRestoredAtStartShowsAboveTheToolBar)
{
    SetIni("toolbars", "ft:loaded", QStringLiteral("1"));
    auto f = Start();
    QCoreApplication::processEvents();
    DockStrip *dock = rf::Barras::DockOf(f->barHost());
    ASSERT_TRUE(dock->OwnsKey("ft"));
    QWidget *ft = dock->Bar("ft");
    ASSERT_NE(ft, nullptr);
    EXPECT_TRUE(ft->isVisible());
    EXPECT_TRUE(f->tbdock()->isVisible());
    EXPECT_EQ(f->toolbar()->y(), f->tbdock()->height());
    EXPECT_FLOAT_EQ(f->AlturaBarras(), float(f->toolbar()->height() + f->tbdock()->height()) * 15);
    EXPECT_FALSE(ft->geometry().translated(ft->mapTo(f->tbdock(), QPoint(0, 0)) - ft->pos())
                     .intersects(f->toolbar()->geometry()));

    // A bar somebody hid comes back with its menu command.
    ft->hide();
    rf::Barras::LoadToolbar(f->barHost(), QStringLiteral("ft"));
    EXPECT_TRUE(ft->isVisible());
    EXPECT_EQ(dock->RowCount(), 1);
}

TEST_F(Bars, PictureOfTheMainWindowWithTheThreeBarsDocked)
{
    SetIni("toolbars", "ft:loaded", QStringLiteral("1"));
    SetIni("toolbars", "al:loaded", QStringLiteral("1"));
    SetIni("toolbars", "ptb:loaded", QStringLiteral("1"));
    SetIni("toolbars", "al:row", QStringLiteral("1"));
    SetIni("toolbars", "ptb:row", QStringLiteral("-1"));  // a new bottom row
    auto f = Start();
    f->resize(820, 520);
    DockStrip *dock = rf::Barras::DockOf(f->barHost());
    ASSERT_EQ(dock->RowCount(), 2);
    EXPECT_EQ(dock->GetRowByKey("al"), 1);
    EXPECT_EQ(dock->GetRowByKey("ft"), 1);
    EXPECT_EQ(dock->GetRowByKey("ptb"), 2);
    auto *ft = qobject_cast<FontBar *>(dock->Bar("ft"));
    ASSERT_NE(ft, nullptr);
    ft->MostrarCuadro(true, false, true, 12, 0x0000FF);
    QCoreApplication::processEvents();
    const QImage shot = f->grab().toImage();
    EXPECT_FALSE(shot.isNull());
    QTemporaryDir shots;
    EXPECT_TRUE(shot.save(shots.filePath(QStringLiteral("bars.png"))));
}

// Guards: on a 1 600-pixel window the align bar stayed cut short behind "»"
// although its row had room for all of it.
TEST_F(Bars, TheAlignBarIsWholeWhereItsRowHasRoom)
{
    auto f = Start();
    f->resize(1600, 900);
    DockStrip *dock = rf::Barras::DockOf(f->barHost());
    rf::Barras::LoadToolbar(f->barHost(), QStringLiteral("ft"));
    rf::Barras::LoadToolbar(f->barHost(), QStringLiteral("al"));
    auto *al = qobject_cast<AlignBar *>(dock->Bar("al"));
    ASSERT_NE(al, nullptr);
    EXPECT_EQ(dock->GetRowByKey("al"), 1);  // the rows as they were docked
    EXPECT_EQ(dock->GetRowByKey("ft"), 2);
    EXPECT_TRUE(al->Widened());
    EXPECT_FALSE(al->mas()->isVisible());
    EXPECT_EQ(al->width(), AlignBar::kWideWidth);
    const QRect band = dock->Band("al")->geometry();
    EXPECT_EQ(band.width(), AlignBar::kWideWidth + DockBand::kGrip);
    EXPECT_LE(band.right(), f->tbdock()->width());
    // Every button lies inside the band, in view.
    for (int i = 0; i < 16; ++i) {
        QWidget *b = al->alb(i);
        EXPECT_TRUE(b->isVisible()) << i;
        const QRect r(b->mapTo(dock->Band("al"), QPoint(0, 0)), b->size());
        EXPECT_TRUE(QRect(QPoint(0, 0), band.size()).contains(r)) << i;
    }

    // In a window too narrow for it the bar starts short, and grows when the
    // window is made wide enough.
    auto g = Start();
    g->resize(420, 600);
    rf::Barras::LoadToolbar(g->barHost(), QStringLiteral("al"));
    auto *narrow = qobject_cast<AlignBar *>(rf::Barras::DockOf(g->barHost())->Bar("al"));
    ASSERT_NE(narrow, nullptr);
    EXPECT_FALSE(narrow->Widened());
    EXPECT_FALSE(narrow->mas()->isHidden());
    g->resize(1600, 600);
    EXPECT_TRUE(narrow->Widened());
    EXPECT_TRUE(narrow->mas()->isHidden());
}

#include "moc_command_fixture.cpp"
