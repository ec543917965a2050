// The menus with icons: the enhanced component "xpmenu" and the classic
// renderer, both taking the cells of the icon strip `icn` by each entry's Tag.
#include "form_fixture.h"

#include "app/icon_strip.h"
#include "app/menu_styles.h"
#include "graphics/surface.h"
#include "platform/dispatch.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>

namespace {

QImage Icn()
{
    // The strip is 24 bits deep. In RGB32 pixel() reports full alpha, so a cell compares directly
    // with screenshots converted to the same format. QImage also treats pictures of different
    // formats as unequal.
    return rf::IconStrip::MenuStrip().convertToFormat(QImage::Format_RGB32);
}

// Cell n of the strip with the magenta pixels replaced by `back` (an
// invalid colour keeps magenta).
QImage CellOn(int n, const QColor &back)
{
    // Cells lie side by side, 16 pixels wide, so cell 18 starts at x = 288 and the last one, 53,
    // at x = 848.
    QImage c = Icn().copy(n * 16, 0, 16, 16);
    if (back.isValid())
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                if ((c.pixel(x, y) & 0xFFFFFF) == 0xFF00FF)
                    c.setPixel(x, y, back.rgb());
    return c;
}

// An item of a menu group is named with its index in parentheses, as in "mThSz(2)". Callers check
// the result for null where a missing entry should fail the test rather than crash it.
QAction *Entry(Form1 &f, const char *name)
{
    return f.MenuItem(QString::fromLatin1(name));
}

QColor Sys(int index)
{
    // An OLE colour with the top bit set names a system colour by its index instead of holding
    // red, green and blue. Sys(16) therefore stands for 0x80000010 and follows the colours in
    // force.
    return rf::OleColorToQColor(qint32(0x80000000u) | index);
}

} // namespace

class MenuStyles : public FormFixture
{
protected:
    // Sets the menu style and then starts the form. The setting has to be in the file before
    // Started(), since the tests look at menus already built. "1" gives the enhanced menus; "2",
    // an empty text and "x" give the classic ones.
    std::unique_ptr<Form1> WithUseMenu(const char *value)
    {
        SetIni("advanced", "usemenu", QString::fromLatin1(value));
        return Started();
    }
};

// Guards: the wrong cell (or a cell with the mask colour left opaque)
// reaching an entry of the enhanced menus.
TEST_F(MenuStyles, EnhancedEntriesShowTheirCellWithMagentaTransparent)
{
    auto f = WithUseMenu("1");
    struct Case
    {
        const char *entry;
        int cell;   // 0: no icon
    } cases[] = {{"mNuevo", 1}, {"mSalir", 18}, {"mJustificado", 32}, {"mThSz(2)", 31},
                 {"mFormaCuadro(3)", 53}, {"mPandrelCom", 37}, {"mDesligarCuadro", 0}, {"mConfiguraciones", 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.entry);
        QAction *a = Entry(*f, c.entry);
        ASSERT_NE(a, nullptr);
        // 0 can serve as the mark for "no icon" because cell 0 of the strip is blank magenta and
        // no row needs it as a picture.
        if (c.cell == 0) {
            EXPECT_TRUE(a->icon().isNull());
            continue;
        }
        ASSERT_FALSE(a->icon().isNull());
        // ARGB32 keeps the alpha apart from the colour, so a transparent pixel can be told from an
        // opaque one of the same colour.
        const QImage shown = a->icon().pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
        // The invalid colour leaves the magenta in the expected cell, and the loop uses it to tell
        // masked pixels from drawn ones.
        const QImage cell = CellOn(c.cell, QColor());
        ASSERT_EQ(shown.size(), QSize(16, 16));
        int opaque = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                const QRgb want = cell.pixel(x, y);
                if ((want & 0xFFFFFF) == 0xFF00FF) {
                    // Just the alpha is compared here, as the colour stored under a fully
                    // transparent pixel does not show.
                    EXPECT_EQ(qAlpha(shown.pixel(x, y)), 0) << x << "," << y;
                } else {
                    ++opaque;
                    EXPECT_EQ(shown.pixel(x, y), want | 0xFF000000u) << x << "," << y;
                }
            }
        // A cell of nothing but magenta would pass the loop without comparing a single drawn
        // pixel.
        EXPECT_GT(opaque, 0);
    }
    // The look is the component's style sheet on the menu bar.
    EXPECT_FALSE(f->menuBar()->styleSheet().isEmpty());
    // The enhanced menus must not go through the classic renderer as well; in the classic tests
    // the same call gives true for this menu.
    EXPECT_FALSE(ModMenu::IsHooked(f->menuBar()->findChild<QMenu *>(QStringLiteral("mArchivo"))));
}

TEST_F(MenuStyles, XpmenuIsReachedByNameWithItsStartMembers)
{
    auto f = WithUseMenu("1");
    QObject *xp = rf::Dispatch::findChild(f.get(), QStringLiteral("xpmenu"));
    ASSERT_NE(xp, nullptr);
    EXPECT_EQ(rf::Dispatch::call(f.get(), QStringLiteral("xpmenu")).value<QObject *>(), xp);
    EXPECT_EQ(rf::Dispatch::get(xp, QStringLiteral("MenuDrawStyle")).toInt(), 2);
    EXPECT_FALSE(rf::Dispatch::get(xp, QStringLiteral("SelectDisabled")).toBool());
    // The colours are compared as signed 32-bit numbers: 0x80000005 is stored as -2147483643, and
    // without the cast the unsigned constant would not match toInt() in type.
    EXPECT_EQ(rf::Dispatch::get(xp, QStringLiteral("UserSideBarColour")).toInt(), qint32(0x80000005u));
    EXPECT_EQ(rf::Dispatch::get(xp, QStringLiteral("UserSelectedMenuBorderColour")).toInt(), qint32(0x8000000Du));
    EXPECT_EQ(rf::Dispatch::get(xp, QStringLiteral("UserTopMenuBackColour")).toInt(), qint32(0x8000000Fu));
    EXPECT_EQ(rf::Dispatch::get(xp, QStringLiteral("UserMenuBorderColour")).toInt(), qint32(0x80000010u));
    const qint32 selBack = rf::Dispatch::call(xp, QStringLiteral("GetSelBackColor")).toInt();
    EXPECT_EQ(rf::Dispatch::get(xp, QStringLiteral("UserSelectedMenuBackColour")).toInt(), selBack);
    EXPECT_FALSE(f->get_eMenuCustomFont());

    // The selection picture: the highlight fill framed in the highlight colour.
    auto *sel = f->toolbar()->findChild<QLabel *>(QStringLiteral("sel"));
    ASSERT_NE(sel, nullptr);
    const QImage marker = sel->pixmap().toImage();
    ASSERT_EQ(marker.size(), QSize(24, 24));
    // The centre shows the fill. The two opposite corners, (0, 0) and (23, 23), show that the
    // frame reaches the outermost pixels.
    EXPECT_EQ(QColor(marker.pixel(12, 12)), rf::OleColorToQColor(selBack));
    EXPECT_EQ(QColor(marker.pixel(0, 0)), Sys(13));
    EXPECT_EQ(QColor(marker.pixel(23, 23)), Sys(13));

    // A plug-in's picture by caption, through the dispatcher.
    QImage red(16, 16, QImage::Format_RGB32);
    red.fill(Qt::red);
    // This entry starts without an icon, as the cell table of the first test shows, so an icon
    // here can come from this call alone.
    rf::Dispatch::call(xp, QStringLiteral("SetBitmapByCaption"), {Entry(*f, "mDesligarCuadro")->text(), red});
    EXPECT_FALSE(Entry(*f, "mDesligarCuadro")->icon().isNull());
    // SetBitmap with the mask colour of the caller.
    rf::Dispatch::call(xp, QStringLiteral("SetBitmap"),
                       {QVariant::fromValue<QObject *>(Entry(*f, "mConfiguraciones")), red, 0x0000FF});
    // OLE colours hold red in the low byte, so 0x0000FF is red. The whole picture is red, which
    // makes any pixel of it fit for the check.
    const QImage cleared = Entry(*f, "mConfiguraciones")->icon().pixmap(16, 16).toImage();
    EXPECT_EQ(qAlpha(cleared.pixel(5, 5)), 0);  // red is the mask here
}

// Guards: the classic menus showing no icons, or an icon on the wrong entry.
TEST_F(MenuStyles, ClassicMenusPaintTheCellOfEachEntry)
{
    auto f = WithUseMenu("2");
    ASSERT_FALSE(f->get_eMenu());
    EXPECT_EQ(rf::menus::XpMenu(*f), nullptr);
    EXPECT_TRUE(f->menuBar()->styleSheet().isEmpty());
    QMenu *archivo = f->menuBar()->findChild<QMenu *>(QStringLiteral("mArchivo"));
    ASSERT_NE(archivo, nullptr);
    ASSERT_TRUE(ModMenu::IsHooked(archivo));
    const QColor back = rf::OleColorToQColor(ModMenu::MenuBackColor);
    EXPECT_EQ(back, Sys(4));

    // The strip's magenta became the menu colour.
    const QImage strip = f->findChild<QLabel *>(QStringLiteral("icn"))->pixmap().toImage();
    // Cell 0 is magenta throughout in the strip as loaded, so this pixel shows the replacement and
    // not part of a drawing.
    EXPECT_EQ(QColor(strip.pixel(3, 3)), back);  // cell 0

    // popup() returns at once, unlike exec(), so the events must be processed before the menu is
    // laid out and painted for the grab.
    archivo->popup(QPoint(0, 0));
    QApplication::processEvents();
    const QImage shot = archivo->grab().toImage().convertToFormat(QImage::Format_RGB32);
    struct Case
    {
        const char *entry;
        int cell;
    } cases[] = {{"mNuevo", 1}, {"mGuardar", 3}, {"mImprimir", 4}, {"mSalir", 18}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.entry);
        QAction *a = Entry(*f, c.entry);
        const QRect r = archivo->actionGeometry(a);
        // 16 pixels of icon with 2 above and 2 below; the comparison below starts at the same
        // offset of 2.
        EXPECT_EQ(r.height(), 20);
        const QImage want = CellOn(c.cell, back);
        // Differing pixels are counted, so a wrong icon gives one failure with its extent instead
        // of up to 256 messages.
        int diff = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                diff += shot.pixel(r.left() + 2 + x, r.top() + 2 + y) != want.pixel(x, y);
        EXPECT_EQ(diff, 0);
    }
    // An entry without an icon leaves the icon place in the menu colour.
    const QRect plain = archivo->actionGeometry(Entry(*f, "mModoFacil"));
    // The icon place covers offsets 2 to 17 both ways, so offset 9 falls near its middle.
    EXPECT_EQ(QColor(shot.pixel(plain.left() + 9, plain.top() + 9)), back);
    archivo->hide();
}

TEST_F(MenuStyles, ClassicCheckedEntryWithIconHasASunkenFrame)
{
    auto f = WithUseMenu("");
    QMenu *lines = f->menuBar()->findChild<QMenu *>(QStringLiteral("mTipoLineas"));
    ASSERT_NE(lines, nullptr);
    ASSERT_TRUE(ModMenu::IsHooked(lines));
    QAction *checked = Entry(*f, "mDirectaLineas");
    // The frame is drawn for a checked entry, so the pixels below mean something just when this
    // one is checked from the start.
    ASSERT_TRUE(checked->isChecked());
    lines->popup(QPoint(0, 0));
    QApplication::processEvents();
    const QImage shot = lines->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect r = lines->actionGeometry(checked);
    // Sunken outer edge round (1, top + 1)-(20, top + 20): shadow above, light below.
    EXPECT_EQ(QColor(shot.pixel(r.left() + 5, r.top() + 1)), Sys(16));
    // The frame's far edges lie one past its last pixel, so the light line is read at top + 19 and
    // not at top + 20.
    EXPECT_EQ(QColor(shot.pixel(r.left() + 5, r.top() + 19)), Sys(20));
    // An unchecked entry has none.
    const QRect u = lines->actionGeometry(Entry(*f, "mTroncoLineas"));
    // The same point as the shadow above, now in the plain menu colour: the line belongs to the
    // check mark and not to the entry.
    EXPECT_EQ(QColor(shot.pixel(u.left() + 5, u.top() + 1)), rf::OleColorToQColor(ModMenu::MenuBackColor));
    lines->hide();
}

TEST_F(MenuStyles, ClassicRecordsCoverHiddenEntriesWhichStayHidden)
{
    auto f = WithUseMenu("x");  // any other text: classic
    // The pointers that find() returns point into this list, so it must outlive them.
    const auto records = ModMenu::MenuRecords(*f);
    auto find = [&](const char *name) -> const ModMenu::BBMenu * {
        // A record may have no handle, and its name cannot be read then.
        for (const auto &r : records)
            if (r.handle && r.handle->objectName() == QLatin1String(name))
                return &r;
        return nullptr;
    };
    for (const char *hidden : {"mPDF", "mInstalar", "mEPlug(0)", "mAHor"}) {
        SCOPED_TRACE(hidden);
        const ModMenu::BBMenu *r = find(hidden);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->vbMenuID, r->handle);
    }
    // Visibility is read after the records were made, so listing a hidden entry must not have
    // shown it.
    EXPECT_FALSE(Entry(*f, "mPDF")->isVisible());
    EXPECT_FALSE(Entry(*f, "mInstalar")->isVisible());
    const ModMenu::BBMenu *nuevo = find("mNuevo");
    ASSERT_NE(nuevo, nullptr);
    EXPECT_EQ(nuevo->Caption, Entry(*f, "mNuevo")->text());
    // The native text follows the platform's way of writing shortcuts, so the expected value is
    // built the same way instead of being spelled out.
    EXPECT_EQ(nuevo->KeyAccel, QKeySequence(QStringLiteral("Ctrl+N")).toString(QKeySequence::NativeText));
    EXPECT_EQ(nuevo->ParentHandle, f->menuBar()->findChild<QMenu *>(QStringLiteral("mArchivo")));
    // A menu-bar item has no parent menu.
    const ModMenu::BBMenu *top = find("mArchivo");
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->ParentHandle, nullptr);
}

TEST_F(MenuStyles, GetIcnPictureByName)
{
    auto f = WithUseMenu("1");
    struct Case
    {
        // 53 is the last cell, 54 the first index past the strip and -1 the one before it.
        int index;
        int cell;  // -1: nothing of the strip
    } cases[] = {{0, 0}, {1, 1}, {5, 5}, {53, 53}, {54, -1}, {-1, -1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.index);
        const QImage got =
            rf::Dispatch::call(f.get(), QStringLiteral("GetIcnPicture"), {c.index}).value<QImage>().convertToFormat(
                QImage::Format_RGB32);
        ASSERT_EQ(got.size(), QSize(16, 16));
        if (c.cell >= 0) {
            EXPECT_EQ(got, CellOn(c.cell, QColor()));  // magenta stays magenta
        } else {
            // Outside the strip the call still succeeds with a picture of the usual size, filled
            // with system colour 15 at its centre.
            EXPECT_EQ(QColor(got.pixel(8, 8)), Sys(15));
        }
        EXPECT_EQ(f->findChild<QLabel *>(QStringLiteral("pictemp"))->pixmap().toImage().convertToFormat(
                      QImage::Format_RGB32),
                  got);
    }
    // The cell's left edge is a 16-bit number of twips.
    rf::DispatchError e;
    // At 15 twips a pixel a cell is 240 twips wide: 137 * 240 = 32880 exceeds 32767 and raises
    // error 6, overflow, while 136 * 240 = 32640 still fits. Index 136 is far past the strip and
    // yet no error.
    EXPECT_FALSE(rf::Dispatch::tryCall(f.get(), QStringLiteral("GetIcnPicture"), {137}, &e));
    EXPECT_EQ(e.number, 6);
    EXPECT_TRUE(rf::Dispatch::tryCall(f.get(), QStringLiteral("GetIcnPicture"), {136}, &e));
}

TEST_F(MenuStyles, TheStripIs54CellsOnMagenta)
{
    auto f = WithUseMenu("1");
    const QImage strip = f->findChild<QLabel *>(QStringLiteral("icn"))->pixmap().toImage();
    // 54 cells of 16 pixels make 864.
    EXPECT_EQ(strip.size(), QSize(864, 16));
    EXPECT_EQ(rf::IconStrip::MenuStrip().depth(), 24);
    // Covers cell 0 alone. With the enhanced menus the label keeps its magenta, whereas the
    // classic ones replace it with the menu colour.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            EXPECT_EQ(strip.pixel(x, y) & 0xFFFFFF, 0xFF00FFu);
}
