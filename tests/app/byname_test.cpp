// The main window as plug-ins see it: every member, variable and control
// that plug-ins may call answers by name through the dispatcher, with its
// arguments, its units (twips for geometry) and its effect on the document
// or the window; the toolkit's widgets answer the control members plug-ins use.
#include "form_fixture.h"

#include "app/box_control.h"
#include "app/page_widget.h"
#include "app/ventanas.h"
#include "controls/item_list.h"
#include "docfile/box_record.h"
#include "docfile/recent_files.h"
#include "graphics/cont.h"
#include "graphics/tdraw.h"
#include "platform/dispatch.h"
#include "platform/ini_file.h"
#include "render/borders.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFontDatabase>
#include <QImage>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>

namespace {

class ByName : public StartedFormFixture
{
protected:
    QVariant Call(QObject *o, const QString &name, const QVariantList &args = {},
                  rf::CallKind kind = rf::CallKind::Any)
    {
        return rf::Dispatch::call(o, name, args, kind);
    }
    QVariant F(const char *name, const QVariantList &args = {})
    {
        return Call(form.get(), QString::fromLatin1(name), args);
    }
    QObject *Ctl(const char *name, const QVariantList &args = {})
    {
        return F(name, args).value<QObject *>();
    }
    PageWidget *Page() { return form->cont(); }
    // The page pixel under (x, y) twips, red in the low byte.
    qint32 PagePixel(double x, double y)
    {
        const QColor c = Page()->Image().pixelColor(int(x / 15), int(y / 15));
        return c.red() | (c.green() << 8) | (c.blue() << 16);
    }
};

// The list members answer alike on the three kinds of list plug-ins reach:
// a combo box, a list view and the program's plain list of texts.
TEST_F(ByName, ListMembersAnswerAlikeOnEveryKindOfList)
{
    QComboBox combo;
    QListWidget view;
    rf::ItemList plain;
    for (QObject *list : {static_cast<QObject *>(&combo), static_cast<QObject *>(&view),
                          static_cast<QObject *>(&plain)}) {
        const char *kind = list->metaObject()->className();
        Call(list, QStringLiteral("AddItem"), {QStringLiteral("b")});
        Call(list, QStringLiteral("AddItem"), {QStringLiteral("c")});
        Call(list, QStringLiteral("AddItem"), {QStringLiteral("a"), 0});
        EXPECT_EQ(Call(list, QStringLiteral("ListCount")).toInt(), 3) << kind;
        Call(list, QStringLiteral("ListIndex"), {1});
        EXPECT_EQ(Call(list, QStringLiteral("ListIndex")).toInt(), 1) << kind;
        EXPECT_EQ(Call(list, QStringLiteral("Text"), {}, rf::CallKind::Get).toString(), QStringLiteral("b")) << kind;
        Call(list, QStringLiteral("List"), {2, QStringLiteral("z")});
        EXPECT_EQ(Call(list, QStringLiteral("List"), {2}).toString(), QStringLiteral("z")) << kind;
        EXPECT_EQ(Call(list, QStringLiteral("List"), {3}).toString(), QString()) << kind;
        Call(list, QStringLiteral("RemoveItem"), {0});
        EXPECT_EQ(Call(list, QStringLiteral("List"), {0}).toString(), QStringLiteral("b")) << kind;
        EXPECT_THROW(Call(list, QStringLiteral("RemoveItem"), {5}), rf::DispatchError) << kind;
        Call(list, QStringLiteral("Clear"));
        EXPECT_EQ(Call(list, QStringLiteral("ListCount")).toInt(), 0) << kind;
    }
}

// ---------------------------------------------------------------------------
// One representative of each group, called by name, with its real effect.

// Guards: the renderer's stages answered 438 by name.
TEST_F(ByName, RendererMembersPaintThePage)
{
    form->doc().fondocolor = 0xFFFFFF;
    F("RedibujarTodo");
    // A filled rectangle of the box shapes on the screen surface.
    F("DibujarForma", {QVariant(), 0, 0x0000FF, 300, 300, 600, 450});
    EXPECT_EQ(PagePixel(600, 500), 0x0000FF);
    // The same through the surface value cCont.
    F("DibujarForma", {F("cCont"), 0, 0x00FF00, 1500, 300, 600, 450});
    EXPECT_EQ(PagePixel(1800, 500), 0x00FF00);
    // A gradient preset paints over the white page.
    F("RedibujarFondo", {1, F("cCont")});
    EXPECT_NE(PagePixel(4000, 4000), 0xFFFFFF);
    // Thirteen arguments: more than a meta-object call carries.
    F("RedibujarTodo");
    EXPECT_EQ(PagePixel(4000, 4000), 0xFFFFFF);
    F("DrawGradient", {F("cCont"), 255, 0, 0, 0, 15, 0, 7000, 1, 0, 1, 1, 1});
    EXPECT_NE(PagePixel(4000, 30), 0xFFFFFF);
    // Values.
    form->doc().dibujarborde = true;
    form->doc().grosorborde = 2;
    EXPECT_FLOAT_EQ(F("GetBorderW").toFloat(), rf::render::GetBorderW(form->doc()));
    EXPECT_DOUBLE_EQ(F("Pi2").toDouble(), 1.570796);
    form->doc().RadioRRR = 120;
    EXPECT_FLOAT_EQ(F("GetRR", {1000, 1000}).toFloat(), 120);
    EXPECT_TRUE(F("Intersect_Line_Rect", {0, 0, 100, 100, -50, 50, 50, 50, 0, 0}).toBool());
    EXPECT_FALSE(F("Intersect_Line_Rect", {0, 0, 100, 100, 200, 50, 300, 50, 0, 0}).toBool());
    form->doc().ShDesX = 30;
    F("ShCorreccion");
    EXPECT_DOUBLE_EQ(form->doc().ShDesX, 30);
    // Grid dots appear where the grid lies.
    F("RedibujarTodo");
    form->doc().GridX = 150;
    form->doc().GridY = 150;
    F("Grilla");
    bool dot = false;
    for (int x = 0; x < 20 && !dot; ++x)
        for (int y = 0; y < 20 && !dot; ++y)
            dot = Page()->Image().pixelColor(x, y) != QColor(Qt::white);
    EXPECT_TRUE(dot);
    // Every stage takes the surface by name, the box by control or index.
    for (const char *stage : {"RedibujarSombras", "RedibujarLineas", "RedibujarFlechas", "RedibujarBorde"})
        EXPECT_NO_THROW(F(stage, {F("cCont")})) << stage;
    EXPECT_NO_THROW(F("RedibujarImagenes", {QVariant(), false}));
    EXPECT_NO_THROW(F("Flecha", {QVariant(), 0, 0, 600, 600}));
    EXPECT_NO_THROW(F("DropShadow", {F("cuadro", {0}), F("cCont"), QVariant()}));
    EXPECT_NO_THROW(F("DrawRect", {F("cCont"), 100, 100, 300, 300, 0, 0}));
    EXPECT_NO_THROW(F("PintarFondoCuadro", {0, F("cCont")}));
    EXPECT_FALSE(F("IsTransEx", {0}).toBool());
    // What is no surface is refused as plug-ins expect.
    try {
        F("RedibujarBorde", {42});
        FAIL() << "a number is no surface";
    } catch (const rf::DispatchError &e) {
        EXPECT_EQ(e.number, 13);
    }
}

// Guards: the document members answered 438, GuardarBitmap took no surface,
// CabeTexto no box.
TEST_F(ByName, DocumentMembersChangeTheDocument)
{
    rf::Document &doc = form->doc();
    F("NuevoCuadro", {99});
    doc.MutableBox(1).Caption = QStringLiteral("uno");
    doc.MutableBox(1).Left = 1000;
    doc.MutableBox(1).Top = 2000;
    // The dump text moves a box 240 twips right and down with Opt 99.
    const QString dump = F("DumpBox", {1}).toString();
    F("UnDumpBox", {0, dump, 99});
    EXPECT_EQ(doc.Box(0).Caption, QStringLiteral("uno"));
    EXPECT_FLOAT_EQ(doc.Box(0).Left, 1240);
    EXPECT_FLOAT_EQ(doc.Box(0).Top, 2240);
    // A record copied from one box applied to another; the box itself may
    // stand for its index.
    doc.MutableBox(1).Caption = QStringLiteral("dos");
    const QByteArray record = F("CopyProp", {QVariant::fromValue<QObject *>(Ctl("cuadro", {1})), false}).toByteArray();
    EXPECT_EQ(record, rf::CopyProp(doc, 1, false));
    F("ApplyBoxProp", {0, record, false, true});
    EXPECT_EQ(doc.Box(0).Caption, QStringLiteral("dos"));
    EXPECT_EQ(form->cuadro(0)->Caption(), QStringLiteral("dos"));
    // A box index that names no box.
    try {
        F("CopyProp", {7, false});
        FAIL() << "box 7 does not exist";
    } catch (const rf::DispatchError &e) {
        EXPECT_EQ(e.number, 340);
    }
    // Small helpers.
    const QString family = QFontDatabase::families().value(0);
    EXPECT_TRUE(F("FontExists", {family.toUpper()}).toBool());
    EXPECT_FALSE(F("FontExists", {QStringLiteral("No Such Font 1234")}).toBool());
    EXPECT_EQ(F("ObtenerNombreFicheroHash", {QStringLiteral("C_@fotos@casa.bmp")}).toString(),
              QStringLiteral("casa.bmp"));
    EXPECT_EQ(F("ZPad", {7, 4}).toString(), QStringLiteral("0007"));
    EXPECT_EQ(F("HexColor", {0x00FF8001}).toString(), QStringLiteral("0180FF"));
    EXPECT_EQ(F("HTMLFontSize", {24}).toInt(), 7);
    EXPECT_EQ(F("HTMLFontSize", {8}).toInt(), 2);
    // CabeTexto takes the box control.
    EXPECT_EQ(F("CabeTexto", {QVariant::fromValue<QObject *>(Ctl("cuadro", {0}))}).toBool(),
              F("CabeTexto", {0}).toBool());
    // GuardarBitmap with the surface argument writes the BMP file.
    QTemporaryDir dir;
    const QString bmp = dir.filePath(QStringLiteral("page.bmp"));
    EXPECT_TRUE(F("GuardarBitmap", {bmp, F("cCont"), 0, false}).toBool());
    QFile f(bmp);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.read(2), QByteArray("BM"));
    // The surface is optional: absent, Nothing or an empty text is the
    // screen surface, and the same file comes out.
    f.seek(0);
    const QByteArray whole = f.readAll();
    const QList<QVariantList> surfaceless = {
        {},
        {QVariant::fromValue<QObject *>(nullptr)},
        {QString()},
        {QVariant(), 0},
        {QString(), 0, false},
    };
    for (int i = 0; i < surfaceless.size(); ++i) {
        const QString other = dir.filePath(QStringLiteral("other%1.bmp").arg(i));
        EXPECT_TRUE(F("GuardarBitmap", QVariantList{other} + surfaceless[i]).toBool()) << i;
        QFile g(other);
        ASSERT_TRUE(g.open(QIODevice::ReadOnly)) << i;
        EXPECT_EQ(g.readAll(), whole) << i;
    }
    // What is no surface is still refused.
    try {
        F("GuardarBitmap", {dir.filePath(QStringLiteral("no.bmp")), QStringLiteral("x")});
        FAIL() << "a text is no surface";
    } catch (const rf::DispatchError &e) {
        EXPECT_EQ(e.number, 13);
    }
    // A document read by CargarRBF replaces the diagram.
    const QString qzm = dir.filePath(QStringLiteral("d.qzm"));
    F("GuardarEsquema", {qzm, false});
    F("NuevoEsquema");
    EXPECT_EQ(doc.Count(), 1);
    F("CargarRBF", {qzm, 99});
    EXPECT_EQ(doc.Count(), 2);
    // The recent-file list takes the document first.
    F("NuevoReciente", {qzm, QString()});
    EXPECT_EQ(rf::LeerRecientes().value(0).path, qzm);
}

// Guards: the surfaces were not values by name.
// The line type and the background kind are empty until set (and count as
// 0 meanwhile); by name they read back as held and take numbers or nothing.
TEST_F(ByName, LineTypeAndBackgroundKindStartEmpty)
{
    for (const char *name : {"TipoLinea", "FondoTipo"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(F(name).isValid());
        F(name, {QStringLiteral("3")});
        EXPECT_EQ(F(name).metaType(), QMetaType::fromType<double>());
        EXPECT_EQ(F(name).toDouble(), 3.0);
        F(name, {QVariant()});
        EXPECT_FALSE(F(name).isValid());
        rf::DispatchError err;
        EXPECT_FALSE(rf::Dispatch::tryCall(form.get(), QString::fromLatin1(name), {QStringLiteral("x")}, &err));
        EXPECT_EQ(err.number, 13);
        EXPECT_FALSE(F(name).isValid());
    }
    EXPECT_TRUE(form->doc().TipoLinea.IsEmpty());
    EXPECT_EQ(form->doc().FondoTipo, 0);
}

TEST_F(ByName, SurfacesAreValues)
{
    QObject *cont = F("cCont").value<QObject *>();
    ASSERT_NE(cont, nullptr);
    EXPECT_EQ(Call(cont, QStringLiteral("ClassName")).toString(), QStringLiteral("clsCont"));
    Call(cont, QStringLiteral("DrawWidth"), {4});
    EXPECT_EQ(form->cCont()->DrawWidth(), 4);
    QObject *temp = F("cTemp").value<QObject *>();
    ASSERT_NE(temp, nullptr);
    EXPECT_EQ(Call(temp, QStringLiteral("ClassName")).toString(), QStringLiteral("clsTDraw"));
    // The scratch surface carries no text members.
    try {
        Call(temp, QStringLiteral("TextWidth"), {QStringLiteral("x")});
        FAIL() << "the scratch surface has no text members";
    } catch (const rf::DispatchError &e) {
        EXPECT_EQ(e.number, 438);
    }
    // Before the first print job there is no printer surface.
    EXPECT_EQ(F("cPrint").value<QObject *>(), nullptr);
}

// Guards: the scratch surface's state was looked up by a class without a
// meta-object of its own, so the window's first child (its layout) was taken
// for it and the scratch picture lived inside the layout's memory.
TEST_F(ByName, TheScratchSurfaceKeepsItsStateInAnObjectOfItsOwn)
{
    const QObjectList before = form->children();
    QLayout *layout = form->layout();
    ASSERT_NE(layout, nullptr);
    rf::clsSurface *temp = form->cTemp();
    ASSERT_NE(temp, nullptr);
    EXPECT_EQ(form->cTemp(), temp);
    ASSERT_NE(dynamic_cast<rf::clsTDraw *>(temp), nullptr);
    EXPECT_EQ(temp->ClassName(), QStringLiteral("clsTDraw"));
    // One new child holds the state; the children the window had are as
    // they were.
    QObjectList added;
    for (QObject *o : form->children())
        if (!before.contains(o))
            added << o;
    ASSERT_EQ(added.size(), 1);
    EXPECT_NE(added[0], static_cast<QObject *>(layout));
    EXPECT_EQ(form->layout(), layout);
    // Drawing on it by name goes to the scratch picture, and the window still
    // lays its page out afterwards.
    QObject *byName = F("cTemp").value<QObject *>();
    ASSERT_NE(byName, nullptr);
    Call(byName, QStringLiteral("DLine"), {0, 0, 15, 15, 0, QString()});
    form->resize(form->width() + 40, form->height() + 30);
    QApplication::processEvents();
    EXPECT_EQ(form->cTemp(), temp);
    EXPECT_EQ(form->layout(), layout);
}

// Guards: the window and its controls answered in pixels, or not at all.
TEST_F(ByName, WindowPropertiesInTwips)
{
    F("Caption", {QStringLiteral("Esquema de prueba")});
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Esquema de prueba"));
    EXPECT_EQ(F("Caption").toString(), QStringLiteral("Esquema de prueba"));
    F("Width", {9000});
    EXPECT_EQ(form->frameGeometry().width(), 600);
    EXPECT_DOUBLE_EQ(F("Width").toDouble(), 9000);
    F("Left", {1500});
    EXPECT_EQ(form->frameGeometry().x(), 100);
    EXPECT_DOUBLE_EQ(F("left").toDouble(), 1500);
    // Halves to even: 97.5 twips are 6.5 pixels, which become 6.
    F("Top", {97.5});
    EXPECT_EQ(form->frameGeometry().y(), 6);
    F("WindowState", {2});
    EXPECT_TRUE(form->windowState() & Qt::WindowMaximized);
    EXPECT_EQ(F("WindowState").toInt(), 2);
    F("WindowState", {0});
    EXPECT_EQ(F("WindowState").toInt(), 0);
    try {
        F("WindowState", {3});
        FAIL() << "3 is no window state";
    } catch (const rf::DispatchError &e) {
        EXPECT_EQ(e.number, 380);
    }
    EXPECT_NE(F("hWnd").toLongLong(), 0);
    // The controls by name.
    QObject *controls = F("Controls").value<QObject *>();
    ASSERT_NE(controls, nullptr);
    EXPECT_EQ(Call(controls, QStringLiteral("Item"), {QStringLiteral("cuadrosel")}).value<QObject *>(),
              static_cast<QObject *>(form->cuadroselBox()));
    // The boxes are controls of the window too, though no windows.
    EXPECT_EQ(Call(controls, QStringLiteral("Item"), {QStringLiteral("cuadro(0)")}).value<QObject *>(),
              static_cast<QObject *>(form->cuadro(0)));
}

// Guards: cont, the scroll bars, the timers and the lists answered the
// toolkit's members (pixels, other names) instead of the ones plug-ins use.
TEST_F(ByName, ControlsAnswerThePluginMembers)
{
    QObject *cont = Ctl("cont");
    EXPECT_DOUBLE_EQ(Call(cont, QStringLiteral("Width")).toDouble(), Page()->width() * 15.0);
    EXPECT_DOUBLE_EQ(Call(cont, QStringLiteral("Height")).toDouble(), Page()->height() * 15.0);
    // The design values of the scroll bars and the timers.
    QObject *vs = Ctl("vs");
    EXPECT_EQ(Call(vs, QStringLiteral("SmallChange")).toInt(), 60);
    EXPECT_EQ(Call(vs, QStringLiteral("LargeChange")).toInt(), 120);
    Call(vs, QStringLiteral("Max"), {500});
    EXPECT_EQ(form->vs()->maximum(), 500);
    Call(vs, QStringLiteral("Value"), {250});
    EXPECT_EQ(form->vs()->value(), 250);
    EXPECT_EQ(Call(Ctl("hs"), QStringLiteral("SmallChange")).toInt(), 120);
    EXPECT_EQ(Call(Ctl("CopiaSeguridad"), QStringLiteral("Interval")).toInt(), 60000);
    EXPECT_EQ(Call(Ctl("TimerFlash"), QStringLiteral("Interval")).toInt(), 700);
    EXPECT_EQ(Call(Ctl("CursorCheck"), QStringLiteral("Interval")).toInt(), 200);
    EXPECT_EQ(Call(Ctl("DocDrag"), QStringLiteral("Interval")).toInt(), 250);
    // Text of the current-box field ("callbyname" get cuadrosel.Text).
    EXPECT_EQ(Call(Ctl("cuadrosel"), QStringLiteral("Text"), {}, rf::CallKind::Get).toString(),
              QStringLiteral("0"));
    // A plain list: the hidden file list.
    QObject *file = Ctl("file");
    Call(file, QStringLiteral("AddItem"), {QStringLiteral("a.dll")});
    Call(file, QStringLiteral("AddItem"), {QStringLiteral("b.dll")});
    Call(file, QStringLiteral("AddItem"), {QStringLiteral("0.dll"), 0});
    EXPECT_EQ(Call(file, QStringLiteral("ListCount")).toInt(), 3);
    EXPECT_EQ(Call(file, QStringLiteral("List"), {0}).toString(), QStringLiteral("0.dll"));
    Call(file, QStringLiteral("RemoveItem"), {0});
    EXPECT_EQ(Call(file, QStringLiteral("List"), {0}).toString(), QStringLiteral("a.dll"));
    Call(file, QStringLiteral("Clear"));
    EXPECT_EQ(Call(file, QStringLiteral("ListCount")).toInt(), 0);
    // Tool bar buttons and menu items.
    QObject *tool3 = Ctl("tool", {3});
    Call(tool3, QStringLiteral("Visible"), {false});
    EXPECT_TRUE(static_cast<QWidget *>(tool3)->isHidden());
    EXPECT_DOUBLE_EQ(Call(tool3, QStringLiteral("Width")).toDouble(), 240);
    EXPECT_EQ(Call(tool3, QStringLiteral("Index")).toInt(), 3);
    // Any control with a place and a size has a centre.
    EXPECT_DOUBLE_EQ(F("DameCentro", {QVariant::fromValue(tool3), true}).toDouble(),
                     Call(tool3, QStringLiteral("Left")).toDouble() + 120);
    Call(tool3, QStringLiteral("Tag"), {QStringLiteral("marca")});
    EXPECT_EQ(Call(tool3, QStringLiteral("Tag")).toString(), QStringLiteral("marca"));
    QObject *nuevo = Ctl("mNuevo");
    ASSERT_NE(nuevo, nullptr);
    Call(nuevo, QStringLiteral("Enabled"), {false});
    EXPECT_FALSE(Call(nuevo, QStringLiteral("Enabled")).toBool());
    EXPECT_FALSE(Call(nuevo, QStringLiteral("Caption")).toString().isEmpty());
}

// Guards: "cuadro" without an index answered 438, so the scanner plug-in
// could not find the box it had just made.
TEST_F(ByName, TheBoxArrayWithoutIndex)
{
    F("NuevoCuadro", {99});
    F("NuevoCuadro", {99});
    QObject *arr = Ctl("cuadro");
    ASSERT_NE(arr, nullptr);
    EXPECT_EQ(Call(arr, QStringLiteral("UBound")).toInt(), 2);
    EXPECT_EQ(Call(arr, QStringLiteral("Count")).toInt(), 3);
    EXPECT_EQ(Call(arr, QStringLiteral("Item"), {2}).value<QObject *>(), static_cast<QObject *>(form->cuadro(2)));
    // With an index it is still the box.
    EXPECT_EQ(Ctl("cuadro", {1}), static_cast<QObject *>(form->cuadro(1)));
    // The scanner's insertion: a new box, then its picture and size by name.
    F("NuevoCuadro");
    const int n = Call(Ctl("cuadro"), QStringLiteral("UBound")).toInt();
    QObject *box = Ctl("cuadro", {n});
    Call(box, QStringLiteral("Caption"), {QString()});
    Call(box, QStringLiteral("Width"), {4800});
    Call(box, QStringLiteral("Height"), {4260});
    EXPECT_FLOAT_EQ(form->doc().Box(n).Width, 4800);
    EXPECT_EQ(form->cuadro(n)->width(), 320);
    // The box's own members come first, and "tag" and "Tag" stay apart.
    Call(box, QStringLiteral("tag"), {QStringLiteral("propio")});
    Call(box, QStringLiteral("Tag"), {QStringLiteral("ventana")});
    EXPECT_EQ(form->doc().Box(n).tag, QStringLiteral("propio"));
    EXPECT_EQ(form->doc().Box(n).Tag, QStringLiteral("ventana"));
    EXPECT_EQ(Call(box, QStringLiteral("tag")).toString(), QStringLiteral("propio"));
    EXPECT_EQ(Call(box, QStringLiteral("TAG")).toString().isEmpty(), false);
    // ZOrder on a box.
    Call(Ctl("cuadro", {0}), QStringLiteral("ZOrder"), {0});
    EXPECT_EQ(form->cont()->BoxOrder().back(), form->cuadro(0));
    Call(Ctl("cuadro", {0}), QStringLiteral("ZOrder"), {1});
    EXPECT_EQ(form->cont()->BoxOrder().front(), form->cuadro(0));
}

// Many boxes, made, removed from the middle and from the end, and made
// again: each is still found by name as "cuadro(i)", and the window's
// controls list them in index order.
TEST_F(ByName, ManyBoxesStayFoundByNameAndInOrder)
{
    rf::Document &d = form->doc();
    auto check = [&](const char *when) {
        for (int i : {0, 1, 255, 256, 257, 511, 512, d.UBound()}) {
            if (i > d.UBound())
                continue;
            EXPECT_EQ(Ctl("cuadro", {i}), static_cast<QObject *>(form->cuadro(i))) << when << ": box " << i;
        }
        QObject *controls = F("Controls").value<QObject *>();
        ASSERT_NE(controls, nullptr);
        const int count = Call(controls, QStringLiteral("Count")).toInt();
        int next = 0;
        for (int k = 0; k < count; ++k) {
            QObject *o = Call(controls, QStringLiteral("Item"), {k}).value<QObject *>();
            if (o && o->objectName().startsWith(QLatin1String("cuadro("))) {
                EXPECT_EQ(o, static_cast<QObject *>(form->cuadro(next))) << when << ": control " << k;
                ++next;
            }
        }
        EXPECT_EQ(next, d.Count()) << when;
    };
    for (int i = 0; i < 600; ++i)
        F("NuevoCuadro", {99});
    ASSERT_EQ(d.Count(), 601);
    check("made");
    ASSERT_EQ(d.RemoveBox(300), rf::RemoveResult::Removed);
    ASSERT_EQ(d.RemoveBox(d.UBound()), rf::RemoveResult::Removed);
    check("two removed");
    d.RemoveAllButBox0();
    check("all but box 0 removed");
    for (int i = 0; i < 300; ++i)
        F("NuevoCuadro", {99});
    check("made again");
}

// Guards: the plug-in commands "draw" and "callbyname" found none of the
// page's drawing members.
TEST_F(ByName, PageDrawingMembers)
{
    form->doc().fondocolor = 0xFFFFFF;
    F("RedibujarTodo");
    QObject *cont = Ctl("cont");
    Call(cont, QStringLiteral("DrawWidth"), {3});
    EXPECT_EQ(form->cCont()->DrawWidth(), 3);
    Call(cont, QStringLiteral("ForeColor"), {0x0000FF});
    EXPECT_EQ(Call(cont, QStringLiteral("ForeColor")).toInt(), 0x0000FF);
    Call(cont, QStringLiteral("DrawStyle"), {0});
    Call(cont, QStringLiteral("Line"), {300, 600, 3000, 600});
    EXPECT_EQ(PagePixel(1500, 600), 0x0000FF);
    Call(cont, QStringLiteral("Line"), {300, 1500, 1500, 2700, 0x00FF00, QStringLiteral("BF")});
    EXPECT_EQ(PagePixel(900, 2100), 0x00FF00);
    Call(cont, QStringLiteral("Circle"), {4500, 4500, 600, 0xFF0000});
    bool onCircle = false;
    for (int dx = -45; dx <= 45 && !onCircle; dx += 15)
        onCircle = PagePixel(5100 + dx, 4500) == 0xFF0000;
    EXPECT_TRUE(onCircle);
    EXPECT_NE(PagePixel(4500, 4500), 0xFF0000);
    Call(cont, QStringLiteral("PSet"), {6000, 300, 0x123456});
    EXPECT_EQ(PagePixel(6000, 300), 0x123456);
    // XOR pen: the same line twice leaves the page as it was.
    Call(cont, QStringLiteral("DrawMode"), {7});
    const qint32 before = PagePixel(1500, 3300);
    Call(cont, QStringLiteral("Line"), {300, 3300, 3000, 3300, 0x00FFFF});
    EXPECT_NE(PagePixel(1500, 3300), before);
    Call(cont, QStringLiteral("Line"), {300, 3300, 3000, 3300, 0x00FFFF});
    EXPECT_EQ(PagePixel(1500, 3300), before);
    EXPECT_EQ(Call(cont, QStringLiteral("DrawMode")).toInt(), 7);
    // The back colour clears what was drawn.
    Call(cont, QStringLiteral("BackColor"), {0x00FFFF});
    EXPECT_EQ(PagePixel(1500, 600), 0x00FFFF);
    Call(cont, QStringLiteral("Refresh"));
    Call(cont, QStringLiteral("Cls"));
    EXPECT_EQ(PagePixel(900, 2100), 0x00FFFF);
}

// ---------------------------------------------------------------------------
// Every name that plug-ins may call on the main window and its controls.

struct Names
{
    const char *control;  // "" for the main window; "name" or "name(i)"
    std::vector<const char *> members;
};

const std::vector<Names> &PublicNames()
{
    static const std::vector<Names> names = {
        // Start-up and the window's life.
        {"", {"Form_Load", "Form_Resize", "ResizeInterface", "ComprobarScrolls", "hs_Change", "hs_Scroll",
              "vs_Change", "vs_Scroll", "cont_Resize", "Form_MouseMove", "Form_DblClick",
              "CopiaSeguridad_Timer", "TimerFlash_Timer", "CursorCheck_Timer", "DocDrag_Timer", "WinSize",
              "Form_QueryUnload", "SalirWS", "Logd", "mPantallaCompleta_Click"}},
        // The window as a window.
        {"", {"Caption", "Left", "Top", "Width", "Height", "WindowState", "hWnd", "Controls", "ScaleWidth",
              "ScaleHeight", "Visible", "Enabled"}},
        // Document settings and the other public variables.
        {"", {"DoSh", "TipoSombra", "ShDesX", "ShDesY", "ShProf", "ASHOffsetX", "ASHOffsetY", "ASHBlur",
              "ASHOpacity", "ASHColor", "ASHBoxColor", "TipoLinea", "EstiloLinea", "GrosorLinea", "ColorLinea",
              "Ancho2Linea", "PAnchura", "UsarColorCuadro", "UsarQueCuadro", "CalidadLineasOrganicas",
              "InclinacionLineasOrganicas", "Flechas", "AlturaFlechas", "AnchuraFlechas", "ColorFlechas",
              "RellenarFlechas", "dibujarborde", "grosorborde", "colorborde", "estiloborde", "RadioRRR",
              "FondoTipo", "fondocolor", "ImgFondoRuta", "SelGradient", "Grid", "GridX", "GridY", "GridP",
              "Facil", "radiofacil", "dibujarlimites", "AnchoPapel", "AltoPapel", "TransImage", "HTitulo",
              "HFuente", "HTamano", "HTituloColor", "HFondoColor", "HFormatH", "idioma", "NombreActual",
              "NivelUndo", "UltimaRuta", "ThOperation", "lhWnd", "LsSp", "AutoFontSize", "eMenu",
              "eMenuCustomFont", "doPrint", "isPF", "isPFQual", "cCont", "cPrint", "cTemp"}},
        // Defaults, settings access, the tool bar windows.
        {"", {"ResetDefault", "NuevoEsquema", "RecuperarINI", "GS", "SS", "HourGlass", "WinApplyColor", "UtoH",
              "HtoU", "ZHex", "SetupToolbars", "LoadToolbar", "SaveToolbars"}},
        // Selection, mouse and keys, editing, arrangement, easy mode, clipboard, dump.
        {"", {"HaySele", "HayMultiSele", "SelFirst", "BoxSelCount", "QuitarSele", "SeleccionarTodo",
              "SeleccionarSele", "isZone", "CuadroKeyEvent", "NearestBorder", "MoveLine", "NuevoCuadro", "Ligar",
              "LigarMulti", "DesligarCuadro", "ActualizarTablaL", "BorrarCuadro", "SendTop",
              "CambiarFormaCuadros", "LetUpdateCuadros", "AplicarPropiedad", "GetNumDec", "Alinear", "Igualar",
              "Repartir", "Simetria", "ScaleData", "Minimo", "NaN", "LigarFacil", "LFacil", "Special", "Copiar",
              "Pegar", "DumpBox", "UnDumpBox"}},
        // Tool bar, menus, chrome.
        {"", {"CentrarBotones", "ObtenerFuentes", "DesplegarFuentes", "tool_MouseDown", "MenusVisibles", "BKWait",
              "Navegar", "CheckLineMenu", "CargarIdioma", "IsFormLoaded", "ComprobarPlugins", "ComprobarPlugins2",
              "DibujarIconosXP", "DibujarIconosMenus", "GetIcnPicture"}},
        // The renderer.
        {"", {"RedibujarTodo", "ComprobarEspacio", "DameCentro", "DibujarForma", "RedibujarImagenes", "MasClaro",
              "MasOscuro", "PerfilSh", "Grilla", "DrawGradient", "RedibujarFondo", "GetRR", "PintarFondoCuadro",
              "IsTransEx", "RedibujarSombras", "DropShadow", "DrawRect", "ShCorreccion", "RedibujarLineas",
              "Intersect_Line_Rect", "RedibujarFlechas", "Flecha", "RedibujarBorde", "GetBorderW", "Pi2"}},
        // Document files, export and printing.
        {"", {"GuardarEsquema", "CargarEsquema", "CargarRBF", "ObtenerCopiaSeguridad", "CrearUndo", "Undo",
              "BorrarUndo", "ActualizarRecientes", "NuevoReciente", "IsBinary", "GetThumbnailBits",
              "GetStdThumbnail", "ReadFile", "SaveFile", "CopyProp", "ApplyBoxProp", "FontExists",
              "ObtenerNombreFicheroHash", "GuardarBitmap", "ObtenerRuta", "ObtenerPal", "SD", "CabeTexto",
              "imprimir", "ZPad", "HexColor", "HTMLFontSize"}},
        // Controls of the window.
        {"", {"cont", "lista", "cuadrosel", "cuadro", "file", "tool", "icn", "pictemp", "sel", "vs", "hs",
              "toolbar", "progreso", "sizeg", "sele", "mgline", "tbdock", "CopiaSeguridad", "TimerFlash",
              "CursorCheck", "DocDrag", "mNuevo", "mThSize", "mFont", "mSeleOpt"}},
        {"cont", {"Left", "Top", "Width", "Height", "Visible", "ScaleWidth", "ScaleHeight", "DrawWidth",
                  "DrawStyle", "DrawMode", "ForeColor", "BackColor", "FillColor", "FillStyle", "CurrentX",
                  "CurrentY", "Line", "Circle", "PSet", "Cls", "Refresh", "hWnd", "Tag"}},
        {"lista", {"AddItem", "RemoveItem", "Clear", "List", "ListCount", "ListIndex", "Visible"}},
        {"cuadrosel", {"Text", "Left", "Top", "Width", "Height", "Visible", "Enabled", "ToolTipText", "Locked",
                       "ForeColor", "BackColor", "FontName", "FontSize", "Tag"}},
        {"file", {"Path", "Pattern", "Refresh", "AddItem", "RemoveItem", "Clear", "List", "ListCount",
                  "ListIndex"}},
        {"vs", {"Value", "Min", "Max", "SmallChange", "LargeChange", "Left", "Top", "Width", "Height", "Visible",
                "Enabled"}},
        {"hs", {"Value", "Min", "Max", "SmallChange", "LargeChange", "Left", "Top", "Width", "Height", "Visible",
                "Enabled"}},
        {"progreso", {"Value", "Min", "Max", "Left", "Width", "Visible"}},
        {"tool(3)", {"Left", "Top", "Width", "Height", "Visible", "Enabled", "Tag", "ToolTipText", "Index", "Move",
                     "ZOrder", "Refresh", "Picture"}},
        {"sel", {"Left", "Top", "Width", "Height", "Visible", "Picture"}},
        {"toolbar", {"Left", "Top", "Width", "Height", "Visible", "BackColor"}},
        {"CopiaSeguridad", {"Interval", "Enabled"}},
        {"TimerFlash", {"Interval", "Enabled"}},
        {"mNuevo", {"Caption", "Enabled", "Visible", "Checked", "Tag"}},
        {"cuadro(0)", {"BackColor", "Shape", "LineColor", "TRANSPARENT", "ForeColor", "Alignment", "Margin", "tag",
                       "AutoSize", "BorderStyle", "BackStyle", "Caption", "Enabled", "Font", "FontSize", "FontBold",
                       "FontItalic", "FontUnderline", "FontStrikethru", "Shadow", "ShadowPosition", "Hyperlink",
                       "LinkType", "Properties", "UsePicture", "PicArray", "PictureName", "Remarked", "LetUpdate",
                       "Left", "Top", "Width", "Height", "Visible", "Tag", "ToolTipText", "ScaleWidth",
                       "ScaleHeight", "Index", "hWnd", "UpdateCtl", "TransparentBack", "errCtl", "VisibleDraggers",
                       "SetVisibleDragger", "Mark", "SetProperty", "GetProperty", "RemoveProperty",
                       "PropertyExists", "SetPictureArray", "ToogleRm", "StringCount", "Move", "ZOrder",
                       "Refresh", "SetFocus", "Name", "FontName"}},
    };
    return names;
}

// Guards: the hidden file list had no Path or Pattern by name, and a tool
// button no Picture.
TEST_F(ByName, FileListAndToolPictures)
{
    QTemporaryDir dir;
    for (const char *n : {"b.dll", "A.DLL", "c.txt", "qzm_undo_1.qzm"}) {
        QFile f(dir.filePath(QString::fromLatin1(n)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QObject *file = Ctl("file");
    ASSERT_NE(file, nullptr);
    Call(file, "Path", {dir.path()});
    Call(file, "Pattern", {"*.dll"});
    EXPECT_EQ(Call(file, "Path").toString(), dir.path());
    EXPECT_EQ(Call(file, "Pattern").toString(), QStringLiteral("*.dll"));
    ASSERT_EQ(Call(file, "ListCount").toInt(), 2);  // letter case does not matter
    EXPECT_EQ(Call(file, "List", {0}).toString(), QStringLiteral("A.DLL"));
    EXPECT_EQ(Call(file, "List", {1}).toString(), QStringLiteral("b.dll"));
    Call(file, "Pattern", {"*.*"});
    EXPECT_EQ(Call(file, "ListCount").toInt(), 4);
    Call(file, "Pattern", {"*.txt;qzm_undo_*.qzm"});
    EXPECT_EQ(Call(file, "ListCount").toInt(), 2);
    // A file that appears later is listed after a Refresh.
    QFile later(dir.filePath(QStringLiteral("d.txt")));
    ASSERT_TRUE(later.open(QIODevice::WriteOnly));
    later.close();
    Call(file, "Refresh");
    EXPECT_EQ(Call(file, "ListCount").toInt(), 3);
    Call(file, "Path", {dir.filePath(QStringLiteral("missing"))});
    EXPECT_EQ(Call(file, "ListCount").toInt(), 0);

    // A tool button's picture, read and set; an empty value clears it.
    QObject *tool = Ctl("tool", {3});
    ASSERT_NE(tool, nullptr);
    const QPixmap shown = Call(tool, "Picture").value<QPixmap>();
    EXPECT_FALSE(shown.isNull());
    QImage red(16, 16, QImage::Format_RGB32);
    red.fill(Qt::red);
    Call(tool, "Picture", {QVariant::fromValue(red)});
    const QImage back = Call(tool, "Picture").value<QPixmap>().toImage();
    ASSERT_FALSE(back.isNull());
    EXPECT_EQ(back.pixelColor(8, 8), QColor(Qt::red));
    // One button's picture given to another, as the menu icons do.
    QObject *other = Ctl("tool", {4});
    Call(other, "Picture", {Call(tool, "Picture")});
    EXPECT_EQ(Call(other, "Picture").value<QPixmap>().toImage().pixelColor(8, 8), QColor(Qt::red));
    Call(tool, "Picture", {QVariant()});
    EXPECT_TRUE(Call(tool, "Picture").value<QPixmap>().isNull());
    EXPECT_THROW(Call(tool, "Picture", {QStringLiteral("no picture")}), rf::DispatchError);
}

// The dialogs' own public names, with the named controls their Parts list,
// on each window as the program makes it.
TEST_F(ByName, EveryDialogNameResolves)
{
    const std::vector<Names> dialogs = {
        {"cl", {"Tipo", "long_to_rgb", "mcolor", "red", "green", "blue", "hp1_Click"}},
        {"ad", {"tabs", "xsel_Click", "xcolor_Click", "tipofondo_Click", "tabs_TabClick", "hp1_Click"}},
        {"sh", {"dir"}},
        {"ash", {"sColor_Click", "cOK_Click", "cCancel_Click"}},
        {"gr", {"List1_Click", "hp1_Click"}},
        {"gd", {"fijar_Click", "cancelar_Click", "hp1_Click"}},
        {"fl", {"fijar_Click", "cancelar_Click", "fcolor_Click", "hp1_Click"}},
        {"jp", {"QueryPath", "Check1_Click", "command1_Click", "command2_Click", "hp1_Click"}},
        {"fGif", {"oDither_Click", "cTransparent_Click", "cInterlaced_Click", "command1_Click", "command2_Click"}},
        {"ht", {"QueryPath", "ctlTabs1", "Text1", "Image4", "stam", "tam", "titlecolor", "fondocolor", "cFormat",
                "cGifConfig", "xfondocolor", "xtitle", "cOpenBrowser", "image3", "image2", "hp1"}},
        {"ps", {"cPrinter", "calidad", "hor", "fzoom", "printback", "imprimir", "cancelar", "cAdvCfg", "hp1",
                "tCopies", "tPapersize", "lPapersize", "cPrinterSettings", "Tag"}},
        {"pr", {"command1", "command2", "command1_Click", "command2_Click"}},
        {"sv", {"Tipo", "File1", "image1", "image2", "hp1"}},
        {"op", {"files", "Dir1", "Dir1_Change", "mThSz_Click"}},
        {"ms", {"FillImageList", "lista", "insertar", "cambiarcarpeta", "insertar_Click", "cambiarcarpeta_Click"}},
    };
    QStringList missing;
    for (const Names &group : dialogs) {
        const QString name = QString::fromLatin1(group.control);
        QWidget *w = rf::Ventanas::Load(form->windowHost(), name);
        if (!w) {
            missing << name;
            continue;
        }
        for (const char *m : group.members) {
            const QString member = QString::fromLatin1(m);
            if (!rf::Dispatch::hasMember(w, member) || !rf::Dispatch::hasMember(w, member.toLower()))
                missing << name + QLatin1Char('.') + member;
        }
        delete w;
    }
    EXPECT_TRUE(missing.isEmpty()) << missing.join(QLatin1Char(' ')).toStdString();
}

TEST_F(ByName, EveryPublicNameResolves)
{
    QStringList missing;
    for (const Names &group : PublicNames()) {
        QObject *target = form.get();
        if (*group.control) {
            target = F(group.control).value<QObject *>();
            if (!target) {
                missing << QString::fromLatin1(group.control);
                continue;
            }
        }
        for (const char *m : group.members) {
            const QString name = QString::fromLatin1(m);
            // Also with another case: names are matched without regard to it.
            if (!rf::Dispatch::hasMember(target, name) || !rf::Dispatch::hasMember(target, name.toLower()))
                missing << QString::fromLatin1(group.control) + QLatin1Char('.') + name;
        }
    }
    EXPECT_TRUE(missing.isEmpty()) << missing.join(QLatin1Char(' ')).toStdString();
}

} // namespace
