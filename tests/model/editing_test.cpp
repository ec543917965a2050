/*
 * Runs the editing commands on a Document: adding, linking, deleting, raising and reshaping boxes
 * and setting their properties, then checks both the changed model and what the command asked of
 * the window. A TestHost stands in for that window and records redraws, stacking requests and the
 * hourglass. Messages wait as notices until a test calls Tell, which the window would do after the
 * command. Tests about messages therefore install Messages first, run the command, call Tell and
 * only then read the script's log. The closing tests cover the reading of decimal numbers and the
 * message keys in the language files.
 */
#include "model/editing.h"

#include "model/arrange.h"
#include "platform/ini_file.h"
#include "tests/support/scripted_messages.h"

#include <QCoreApplication>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

using namespace rf;

namespace {

// Records what the commands ask of the window.
class TestHost : public EditingHost {
public:
    // Holds the option of every redraw in order, so comparing it with a list of one 0 checks both
    // that there was a single redraw and how it was asked for.
    QList<int> redraws;
    QStringList calls;
    void RedibujarTodo(int NumOpt) override { redraws << NumOpt; }
    // Returns the key itself behind "msg:", so a test can tell which message was chosen without
    // depending on the wording of a language.
    QString LeerMensaje(const QString &key) override { return QStringLiteral("msg:") + key; }
    void ZOrder(int index, int position) override
    {
        calls << QStringLiteral("zorder %1 %2").arg(index).arg(position);
    }
    // Shares the list with ZOrder, so the order of the two kinds of calls can be compared as well.
    void HourGlass(bool on) override { calls << (on ? QStringLiteral("hourglass on") : QStringLiteral("hourglass off")); }
    // What the window does once a command is over: shows its messages.
    void Tell() { TellNotices(TakeNotices()); }
};

// Listens for repaint requests only, so property changes reported by the same command stay out of
// the list.
class Updates : public DocumentObserver {
public:
    QList<int> updated;
    void BoxUpdateRequested(int index) override { updated << index; }
};

// A document of `n` boxes captioned "b0".."b<n-1>", box i at (1000 i, 500 i).
Document MakeDoc(int n)
{
    Document doc;
    // Box 0 is given its design values before the others are added, because each new box is copied
    // from it.
    doc.MutableBox(0) = BoxData::DesignBox0();
    for (int i = 1; i < n; ++i) doc.AddBoxFromBox0();
    for (int i = 0; i < n; ++i) {
        BoxData &b = doc.MutableBox(i);
        b.Caption = QStringLiteral("b%1").arg(i);
        // Boxes lie 1000 apart across and 500 down but measure 800 by 400, so no two overlap; box
        // 2 is at (2000, 1000).
        b.Left = float(1000 * i);
        b.Top = float(500 * i);
        b.Width = 800;
        b.Height = 400;
        // An added box starts hidden, so visibility has to be set on each.
        b.Visible = true;
    }
    return doc;
}

QStringList Captions(const Document &doc)
{
    QStringList out;
    for (int i = 0; i < doc.Count(); ++i) out << doc.Box(i).Caption;
    return out;
}

// A box counts as selected only when BorderStyle is exactly 1. The indices come out in ascending
// order.
QList<int> Selection(const Document &doc)
{
    QList<int> out;
    for (int i = 0; i < doc.Count(); ++i)
        if (doc.Box(i).BorderStyle == 1) out << i;
    return out;
}

struct Messages {
    // Declared before guard on purpose: members are initialised in order of declaration, and guard
    // takes this pointer.
    std::shared_ptr<ScriptedMessages> script = std::make_shared<ScriptedMessages>();
    ScopedMessageHandler guard{script};
};

}  // namespace

TEST(NuevoCuadro, CopiesBox0AndTakesStyleFromCurrentBox)
{
    Document doc = MakeDoc(3);
    // Box 0 is the template and box 2, made current below, the source of style. The two get
    // different values wherever both could supply one, so the checks show which of them was used.
    BoxData &b0 = doc.MutableBox(0);
    b0.BorderStyle = 1;
    b0.Caption = QStringLiteral("plantilla");
    b0.FontSize = 14;
    b0.FontStrikethru = true;
    b0.Shape = 2;
    BoxData &b2 = doc.MutableBox(2);
    b2.Left = 1000;
    b2.Top = 500;
    b2.BackColor = 0x112233;
    b2.ForeColor = 0x445566;
    b2.FontName = QStringLiteral("DejaVu Serif");
    b2.FontBold = b2.FontItalic = b2.FontUnderline = true;
    b2.Alignment = 2;
    b2.Tag = QStringLiteral("etiqueta");
    // Must not reach the new box: the font size comes from box 0, so 14 is expected and not 30.
    b2.FontSize = 30;
    ASSERT_TRUE(doc.SetCuadrosel(2));

    TestHost host;
    const int n = NuevoCuadro(doc, host);
    ASSERT_EQ(n, 3);
    const BoxData &b = doc.Box(n);
    // The new box lies 120 twips right of and below the current one: 1000 + 120 and 500 + 120.
    EXPECT_EQ(b.Left, 1120);
    EXPECT_EQ(b.Top, 620);
    EXPECT_TRUE(b.Visible);
    EXPECT_EQ(b.Caption, QStringLiteral("plantilla"));
    EXPECT_EQ(b.FontSize, 14);
    EXPECT_TRUE(b.FontStrikethru);
    EXPECT_EQ(b.Shape, 2);
    // Copied from box 0, which was selected, so the new box is selected too.
    EXPECT_EQ(b.BorderStyle, 1);
    EXPECT_EQ(b.BackColor, 0x112233);
    EXPECT_EQ(b.ForeColor, 0x445566);
    EXPECT_EQ(b.FontName, QStringLiteral("DejaVu Serif"));
    EXPECT_TRUE(b.FontBold && b.FontItalic && b.FontUnderline);
    EXPECT_EQ(b.Alignment, 2);
    // Taken from the current box; the plain copy of box 0 would leave Tag empty.
    EXPECT_EQ(b.Tag, QStringLiteral("etiqueta"));
    EXPECT_EQ(doc.cuadrosel(), 2);  // the new box is not made current
    EXPECT_EQ(host.redraws, QList<int>{0});
}

TEST(NuevoCuadro, OnlyOpt99SkipsTheRedraw)
{
    Document doc = MakeDoc(1);
    TestHost host;
    NuevoCuadro(doc, host, 99);
    EXPECT_TRUE(host.redraws.isEmpty());
    NuevoCuadro(doc, host, 0);
    NuevoCuadro(doc, host, QVariant());
    // The text "99" counts as the number 99. Only the calls with 0 and with an empty QVariant
    // redraw, which makes two entries for three calls.
    NuevoCuadro(doc, host, QStringLiteral("99"));
    EXPECT_EQ(host.redraws, (QList<int>{0, 0}));
    // One box to start with and four calls: the option affects the redraw, not the creation of the
    // box.
    EXPECT_EQ(doc.Count(), 5);
}

TEST(Links, SelfLinkAndDesligar)
{
    Document doc = MakeDoc(5);
    EXPECT_TRUE(Ligar(doc, 0, 1));
    EXPECT_TRUE(Ligar(doc, QStringLiteral("2"), QStringLiteral("3")));
    EXPECT_TRUE(Ligar(doc, 3, 3));
    EXPECT_TRUE(Ligar(doc, 4, 3));
    EXPECT_FALSE(Ligar(doc, 1, 9));              // names no box
    EXPECT_FALSE(Ligar(doc, QStringLiteral("x"), 1));
    EXPECT_EQ(doc.lista(), (QStringList{"0,1", "2,3", "3,3", "4,3"}));
    // Box 3 is an end of "2,3", "3,3" and "4,3", so those go and "0,1" is left.
    DesligarCuadro(doc, QStringLiteral("3"));
    EXPECT_EQ(doc.lista(), (QStringList{"0,1"}));
    DesligarCuadro(doc, QStringLiteral("abc"));  // no number: nothing
    // Rounded to even, 0.5 would name box 0 and take "0,1" away. The link staying shows that a
    // fraction is not accepted as an index.
    DesligarCuadro(doc, 0.5);
    EXPECT_EQ(doc.lista(), (QStringList{"0,1"}));
}

TEST(Links, LigarMultiTable)
{
    struct Case {
        // Indices caught by the band, each to be linked with box 5. When firstPos is true, box 5
        // comes first in the link, as in "5,1"; otherwise it comes second.
        QList<int> banded;
        bool firstPos;
        QStringList expected;
    } cases[] = {
        {{1, 4}, true, {"5,1", "5,4"}},
        {{1, 4}, false, {"1,5", "4,5"}},
        {{}, true, {}},
        {{1, 9, 4}, true, {"5,1", "5,4"}},  // 9 is gone since the band
    };
    for (const Case &c : cases) {
        Document doc = MakeDoc(6);
        // The return value counts the links really added: for {1, 9, 4} it is 2, as index 9 does
        // not exist among six boxes.
        EXPECT_EQ(LigarMulti(doc, c.banded, 5, c.firstPos), c.expected.size());
        EXPECT_EQ(doc.lista(), c.expected);
    }
    Document doc = MakeDoc(3);
    EXPECT_EQ(LigarMulti(doc, {0, 1}, 7, true), 0);  // the given box is gone
    EXPECT_TRUE(doc.lista().isEmpty());
}

TEST(BorrarCuadro, RenumbersBoxesAndLinks)
{
    Document doc = MakeDoc(5);
    // Deleting box 1 removes the first three of these links, which name it, and lowers "3,4" to
    // "2,3".
    for (auto [p, c] : {std::pair{0, 1}, {1, 2}, {1, 3}, {3, 4}}) ASSERT_TRUE(doc.Ligar(p, c));
    doc.MutableBox(3).BorderStyle = 1;
    TestHost host;
    EXPECT_EQ(BorrarCuadro(doc, host, 1, true), BorrarResult::Deleted);
    EXPECT_EQ(Captions(doc), (QStringList{"b0", "b2", "b3", "b4"}));
    EXPECT_EQ(doc.lista(), (QStringList{"2,3"}));
    EXPECT_EQ(Selection(doc), QList<int>{2});  // the selection moves with its box
    EXPECT_EQ(host.redraws, QList<int>{0});

    // Deleting box 0: everything moves down one.
    Document d2 = MakeDoc(3);
    ASSERT_TRUE(d2.Ligar(1, 2));
    ASSERT_TRUE(d2.Ligar(2, 1));
    TestHost h2;
    // The index may be given as text. The last argument asks for a redraw; with false the host
    // must hear nothing.
    EXPECT_EQ(BorrarCuadro(d2, h2, QStringLiteral("0"), false), BorrarResult::Deleted);
    EXPECT_EQ(Captions(d2), (QStringList{"b1", "b2"}));
    EXPECT_EQ(d2.lista(), (QStringList{"0,1", "1,0"}));
    EXPECT_TRUE(h2.redraws.isEmpty());

    // An index that names no box changes nothing.
    EXPECT_EQ(BorrarCuadro(d2, h2, 7, true), BorrarResult::NoSuchBox);
    EXPECT_EQ(BorrarCuadro(d2, h2, QStringLiteral("x"), true), BorrarResult::NoSuchBox);
    EXPECT_EQ(d2.Count(), 2);
    // Both failed calls asked for a redraw and still got none, since nothing changed.
    EXPECT_TRUE(h2.redraws.isEmpty());
}

TEST(BorrarCuadro, LastBoxStaysWithMessage33)
{
    Messages m;
    Document doc = MakeDoc(1);
    doc.MutableBox(0).BorderStyle = 1;
    ASSERT_TRUE(doc.Ligar(0, 0));
    TestHost host;
    EXPECT_EQ(BorrarCuadro(doc, host, 0, true), BorrarResult::LastBoxKept);
    // The command only leaves a notice behind; without this call the log read below would be
    // empty.
    host.Tell();
    EXPECT_EQ(doc.Count(), 1);
    EXPECT_EQ(doc.Box(0).Caption, QStringLiteral("b0"));
    EXPECT_EQ(doc.Box(0).BorderStyle, 0);
    EXPECT_TRUE(doc.lista().isEmpty());
    ASSERT_EQ(m.script->log().size(), 1);
    EXPECT_EQ(m.script->log()[0].text, QStringLiteral("msg:33"));
    EXPECT_EQ(m.script->log()[0].title, QStringLiteral("msg:c6"));
    EXPECT_EQ(m.script->log()[0].style, MsgExclamation);
    EXPECT_EQ(host.redraws, QList<int>{0});  // the removed links leave the page
}

TEST(BorrarSeleccion, DeletesSelectedBoxesAndRedrawsOnce)
{
    Messages m;
    Document doc = MakeDoc(5);
    // Boxes 1 and 3 will go. "1,3" goes with them, while b0, b2 and b4 become 0, 1 and 2, turning
    // "0,2" into "0,1" and "2,4" into "1,2".
    ASSERT_TRUE(doc.Ligar(0, 2));
    ASSERT_TRUE(doc.Ligar(2, 4));
    ASSERT_TRUE(doc.Ligar(1, 3));
    doc.MutableBox(1).BorderStyle = 1;
    doc.MutableBox(3).BorderStyle = 1;
    TestHost host;
    EXPECT_EQ(BorrarSeleccion(doc, host), 2);
    host.Tell();
    EXPECT_EQ(Captions(doc), (QStringList{"b0", "b2", "b4"}));
    EXPECT_EQ(doc.lista(), (QStringList{"0,1", "1,2"}));
    EXPECT_TRUE(Selection(doc).isEmpty());
    // Two boxes deleted but one redraw: it has to wait until the whole selection is gone.
    EXPECT_EQ(host.redraws, QList<int>{0});
    EXPECT_EQ(host.calls, (QStringList{"hourglass on", "hourglass off"}));
    EXPECT_TRUE(m.script->log().isEmpty());
    // Repainting must be allowed again on every box left, or they would stay frozen after the
    // command.
    for (int i = 0; i < doc.Count(); ++i) EXPECT_TRUE(doc.Box(i).LetUpdate);
}

TEST(BorrarSeleccion, EverythingSelectedLeavesTheHighestBox)
{
    Messages m;
    Document doc = MakeDoc(3);
    ASSERT_TRUE(doc.Ligar(0, 1));
    ASSERT_TRUE(doc.Ligar(1, 2));
    doc.SeleccionarTodo();
    TestHost host;
    // Three boxes are selected but only two can be deleted, since a document keeps at least one.
    // The count leaves out the box that was merely deselected.
    EXPECT_EQ(BorrarSeleccion(doc, host), 2);
    host.Tell();
    EXPECT_EQ(Captions(doc), QStringList{"b2"});
    EXPECT_TRUE(doc.lista().isEmpty());
    EXPECT_TRUE(Selection(doc).isEmpty());
    ASSERT_EQ(m.script->log().size(), 1);
    EXPECT_EQ(m.script->log()[0].text, QStringLiteral("msg:33"));
    EXPECT_EQ(host.redraws, QList<int>{0});
}

TEST(SendTop, NothingSelectedDoesNothing)
{
    Document doc = MakeDoc(3);
    TestHost host;
    // With no selection the result is -1 instead of an index, and the host is not called at all.
    EXPECT_EQ(SendTop(doc, host), -1);
    EXPECT_TRUE(host.redraws.isEmpty());
    EXPECT_TRUE(host.calls.isEmpty());
}

TEST(SendTop, MovesTheWholeBoxAndItsLinks)
{
    Document doc = MakeDoc(4);
    BoxData &b1 = doc.MutableBox(1);
    b1.BorderStyle = 1;
    b1.Shape = 3;
    b1.LineColor = 0x0000FF;
    b1.Hyperlink = QStringLiteral("http://example.org/");
    b1.LinkType = 0;
    b1.UsePicture = true;
    b1.PicArray = QByteArray("\x89PNG fake", 9);
    b1.PictureName = QStringLiteral("foto.png");
    b1.Caption = QStringLiteral("a;b=c;");  // a caption the dump text could not carry
    ASSERT_TRUE(b1.SetProperty(QStringLiteral("clave"), 42));
    // Box 2 is selected too, but only the first selected box, 1, is moved to the top.
    doc.MutableBox(2).BorderStyle = 1;
    // A copy, not a reference, because the boxes change places during the command and a reference
    // could end up showing another one.
    const BoxData before = doc.Box(1);
    for (auto [p, c] : {std::pair{0, 1}, {1, 2}, {2, 3}, {1, 1}, {3, 0}}) ASSERT_TRUE(doc.Ligar(p, c));
    ASSERT_TRUE(doc.SetCuadrosel(2));

    TestHost host;
    EXPECT_EQ(SendTop(doc, host), 3);
    EXPECT_EQ(Captions(doc), (QStringList{"b0", "b2", "b3", "a;b=c;"}));
    BoxData moved = doc.Box(3);
    // LetUpdate is a drawing state and not part of what has to move, so it is levelled before the
    // two boxes are compared as a whole.
    moved.LetUpdate = before.LetUpdate;
    EXPECT_EQ(moved, before);
    // The order becomes old 0, 2, 3, 1, so old index 1 is now 3, 2 is 1 and 3 is 2. "0,1" turns
    // into "0,3", "1,2" into "3,1" and "3,0" into "2,0", and the links keep their places in the
    // list.
    EXPECT_EQ(doc.lista(), (QStringList{"0,3", "3,1", "1,2", "3,3", "2,0"}));
    EXPECT_EQ(Selection(doc), (QList<int>{1, 3}));
    EXPECT_EQ(doc.cuadrosel(), 2);
    // The host is given the index after the move, 3, not the 1 the box had before.
    EXPECT_EQ(host.calls, QStringList{"zorder 3 0"});
    EXPECT_EQ(host.redraws, QList<int>{0});
    for (int i = 0; i < doc.Count(); ++i) EXPECT_TRUE(doc.Box(i).LetUpdate);
}

TEST(CambiarFormaCuadros, SelectedOnlyAndAlwaysRedraws)
{
    Document doc = MakeDoc(3);
    TestHost host;
    CambiarFormaCuadros(doc, host, 2);
    // Nothing is selected yet, so all boxes keep shape 1, although the call redraws, as the two
    // entries at the end show.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(doc.Box(i).Shape, 1);
    doc.MutableBox(1).BorderStyle = 1;
    CambiarFormaCuadros(doc, host, 3);
    EXPECT_EQ(doc.Box(0).Shape, 1);
    EXPECT_EQ(doc.Box(1).Shape, 3);
    EXPECT_EQ(host.redraws, (QList<int>{0, 0}));
}

TEST(AplicarPropiedad, EachCodeSetsItsPropertyOnSelectedBoxes)
{
    // The table holds the codes that store one value in one property. Codes 15, 16, 17 and 22 work
    // differently and are tested on their own.
    struct Case {
        qint32 code;
        QVariant value;
        BoxProp prop;
        // Has the type of the property, not of the input: the text "255" is expected as a number,
        // -1 as true and 12.5 as the font size 12.
        QVariant expected;
    } cases[] = {
        {0, 2, BoxProp::Alignment, 2},
        {1, 0x00FF00, BoxProp::BackColor, 0x00FF00},
        {2, QStringLiteral("255"), BoxProp::ForeColor, 255},
        {3, true, BoxProp::FontBold, true},
        {4, -1, BoxProp::FontItalic, true},
        {5, true, BoxProp::FontUnderline, true},
        {6, true, BoxProp::FontStrikethru, true},
        {7, QStringLiteral("Hola"), BoxProp::Caption, QStringLiteral("Hola")},
        {8, 0, BoxProp::BackStyle, 0},
        {9, true, BoxProp::AutoSize, true},
        {10, 1234.5, BoxProp::Height, 1234.5f},
        {11, 777, BoxProp::Width, 777.0f},
        {12, QStringLiteral("t"), BoxProp::Tag, QStringLiteral("t")},
        {13, QStringLiteral("DejaVu Sans Mono"), BoxProp::FontName, QStringLiteral("DejaVu Sans Mono")},
        {14, 12.5, BoxProp::FontSize, 12},  // halves to even
        {20, true, BoxProp::TRANSPARENT, true},
        {21, 90, BoxProp::Margin, 90.0f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        Document doc = MakeDoc(3);
        doc.MutableBox(0).BorderStyle = 1;
        doc.MutableBox(2).BorderStyle = 1;
        // Box 1 stays unselected as a control; its value is noted first and must be the same
        // afterwards.
        const QVariant untouched = doc.BoxValue(1, c.prop);
        TestHost host;
        EXPECT_EQ(AplicarPropiedad(doc, host, c.code, c.value), ResultadoPropiedad::Aplicada);
        EXPECT_EQ(doc.BoxValue(0, c.prop), c.expected);
        EXPECT_EQ(doc.BoxValue(2, c.prop), c.expected);
        EXPECT_EQ(doc.BoxValue(1, c.prop), untouched);
        EXPECT_EQ(host.redraws, QList<int>{0});
    }
}

TEST(AplicarPropiedad, ColourStepsToggleAndWindowOrder)
{
    Document doc = MakeDoc(3);
    doc.SeleccionarTodo();
    doc.MutableBox(0).BackColor = 250 | (100 << 8);
    doc.MutableBox(1).AutoSize = true;
    doc.MutableBox(2).BackColor = kSysButtonFace;  // a system colour counts as black
    TestHost host;
    // Code 16 adds the value to each of the three colour parts and keeps them within 0 to 255:
    // 250, 100 and 0 become 255 (270 cut off), 120 and 20.
    AplicarPropiedad(doc, host, 16, 20);
    EXPECT_EQ(doc.Box(0).BackColor, 255 | (120 << 8) | (20 << 16));
    EXPECT_EQ(doc.Box(2).BackColor, 20 | (20 << 8) | (20 << 16));
    // Set again because the cut-off lost information: taking 20 from 255 would give 235 and not
    // the 230 expected from 250.
    doc.MutableBox(0).BackColor = 250 | (100 << 8);
    AplicarPropiedad(doc, host, 16, -20);
    EXPECT_EQ(doc.Box(0).BackColor, 230 | (80 << 8));

    doc.MutableBox(2).BorderStyle = 0;
    // Code 22 ignores the value and flips AutoSize box by box: box 0 goes on while box 1, which
    // had it, goes off. Box 2 was just deselected and keeps its false.
    AplicarPropiedad(doc, host, 22, QVariant());
    EXPECT_FALSE(doc.Box(1).AutoSize);
    EXPECT_TRUE(doc.Box(0).AutoSize);
    EXPECT_FALSE(doc.Box(2).AutoSize);

    AplicarPropiedad(doc, host, 15, 1);
    EXPECT_EQ(host.calls, (QStringList{"zorder 0 1", "zorder 1 1"}));
    EXPECT_EQ(Captions(doc), (QStringList{"b0", "b1", "b2"}));  // paint order kept
    // Four commands were run on this host, each with one redraw.
    EXPECT_EQ(host.redraws.size(), 4);
}

TEST(AplicarPropiedad, FontNameRepaintsEachChangedBox)
{
    Document doc = MakeDoc(3);
    doc.MutableBox(1).BorderStyle = 1;
    doc.MutableBox(2).BorderStyle = 1;
    Updates u;
    doc.AddObserver(&u);
    TestHost host;
    // Besides storing the name, code 13 asks for an update of each selected box, here 1 and 2 and
    // not 0.
    AplicarPropiedad(doc, host, 13, QStringLiteral("DejaVu Sans"));
    doc.RemoveObserver(&u);
    EXPECT_EQ(u.updated, (QList<int>{1, 2}));
}

TEST(AplicarPropiedad, ScaleKeepsTheTopLeftCorner)
{
    Document doc = MakeDoc(3);
    doc.MutableBox(0).Left = 600;
    doc.MutableBox(0).Top = 300;
    doc.MutableBox(1).Left = 1600;
    doc.MutableBox(1).Top = 900;
    doc.MutableBox(2).Left = 2600;
    doc.MutableBox(2).Top = 1300;
    doc.SeleccionarTodo();
    TestHost host;
    // The factor is given with a decimal comma and must read as 0.5. Distances from the corner of
    // the selection, (600, 300), are halved: box 1 goes to 600 + 1000 / 2 = 1100 and 300 + 600 / 2
    // = 600, and its neighbours shrink from 800 by 400 to 400 by 200.
    EXPECT_EQ(AplicarPropiedad(doc, host, 17, QStringLiteral("0,5")), ResultadoPropiedad::Aplicada);
    EXPECT_EQ(doc.Box(0).Left, 600);
    EXPECT_EQ(doc.Box(0).Top, 300);
    EXPECT_EQ(doc.Box(1).Left, 1100);
    EXPECT_EQ(doc.Box(1).Top, 600);
    EXPECT_EQ(doc.Box(2).Width, 400);
    EXPECT_EQ(doc.Box(2).Height, 200);
    EXPECT_EQ(host.redraws, QList<int>{0});
}

// A value that does not convert stops the walk at the first selected box
// with a conversion error, before any change and without the redraw. The
// refusal of a scale factor that is no number above zero, with a message,
// is our own addition: scaling by it would collapse or mirror the diagram.
TEST(AplicarPropiedad, RefusedValuesChangeNothing)
{
    Messages m;
    struct Case {
        qint32 code;
        QVariant value;
        ResultadoPropiedad result;
    } cases[] = {
        {17, QStringLiteral("abc"), ResultadoPropiedad::FactorRechazado},
        {17, QStringLiteral("0"), ResultadoPropiedad::FactorRechazado},
        {17, QStringLiteral("-2"), ResultadoPropiedad::FactorRechazado},
        {1, QStringLiteral("rojo"), ResultadoPropiedad::ValorNoConvertible},
        {14, QStringLiteral("grande"), ResultadoPropiedad::ValorNoConvertible},
        {0, 100000, ResultadoPropiedad::ValorNoConvertible},  // outside a 16-bit integer
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        Document doc = MakeDoc(3);
        doc.SeleccionarTodo();
        // A full copy to compare with; later changes to doc do not reach it.
        const Document before = doc;
        // One script serves all rows, so messages of the previous row are cleared first.
        m.script->clear();
        TestHost host;
        EXPECT_EQ(AplicarPropiedad(doc, host, c.code, c.value), c.result);
        host.Tell();
        for (int i = 0; i < 3; ++i) EXPECT_EQ(doc.Box(i), before.Box(i));
        EXPECT_TRUE(host.redraws.isEmpty());
        // Only a refused scale factor tells the user something. A value that does not convert is
        // reported by the return value alone.
        const bool message = c.result == ResultadoPropiedad::FactorRechazado;
        ASSERT_EQ(m.script->log().size(), message ? 1 : 0);
        if (message) {
            EXPECT_EQ(m.script->log()[0].text, QStringLiteral("msg:badscale"));
        }
    }
}

// With no box selected nothing is converted: a bad value, even a bad scale
// factor, only redraws.
TEST(AplicarPropiedad, UnknownCodesAndNoSelectionOnlyRedraw)
{
    Messages m;
    struct Case {
        qint32 code;
        QVariant value;
        bool select;
    } cases[] = {
        {18, 5, true}, {19, 5, true}, {99, 5, true}, {-1, 5, true},
        {1, 5, false}, {1, QStringLiteral("rojo"), false}, {17, QStringLiteral("0"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        Document doc = MakeDoc(2);
        if (c.select) doc.SeleccionarTodo();
        const Document before = doc;
        m.script->clear();
        TestHost host;
        // An unknown code or an empty selection is not an error: the command reports success,
        // redraws once and leaves the boxes as they were.
        EXPECT_EQ(AplicarPropiedad(doc, host, c.code, c.value), ResultadoPropiedad::Aplicada);
        host.Tell();
        for (int i = 0; i < 2; ++i) EXPECT_EQ(doc.Box(i), before.Box(i));
        EXPECT_EQ(host.redraws, QList<int>{0});
        EXPECT_TRUE(m.script->log().isEmpty());
    }
}

TEST(AplicarPropiedad, NoPendingEventRunsDuringTheWalk)
{
    Messages m;
    Document doc = MakeDoc(200);
    doc.SeleccionarTodo();
    bool ran = false;
    // A timer of 0 fires as soon as events are processed. If either command let events run while
    // walking the boxes, ran would turn true too early.
    QTimer::singleShot(0, [&] { ran = true; });
    TestHost host;
    AplicarPropiedad(doc, host, 7, QStringLiteral("x"));
    BorrarSeleccion(doc, host);  // the hourglass is the host's here: no event loop either
    EXPECT_FALSE(ran);
    // Shows that the timer was really pending; without this step the check above would also pass
    // if it could not fire at all.
    QCoreApplication::processEvents();
    EXPECT_TRUE(ran);
}

TEST(GetNumDec, ReadsTheLeadingNumberWithPointOrComma)
{
    // Point and comma both act as the decimal sign, so "1.000,5" ends at its second sign and gives
    // 1 instead of a thousand. An unfinished exponent is dropped, making "2e" 2, and a text with
    // no leading number gives 0.
    const struct {
        QVariant in;
        double out;
    } cases[] = {
        {QStringLiteral("1,5"), 1.5},   {QStringLiteral("1.5"), 1.5},
        {QStringLiteral("2x"), 2},      {QStringLiteral("abc"), 0},
        {QStringLiteral("1.000,5"), 1}, {QStringLiteral("  -3,25 "), -3.25},
        {QStringLiteral("1e3"), 1000},  {QStringLiteral("2e"), 2},
        {QStringLiteral(""), 0},        {QStringLiteral(".5"), 0.5},
        {2.5, 2.5},                     {QVariant(), 0},
    };
    for (const auto &c : cases) EXPECT_DOUBLE_EQ(GetNumDec(c.in), c.out) << c.in.toString().toStdString();
}

TEST(LanguageFiles, EveryMessageKeyOfTheEditingCommandsExists)
{
    for (const char *file : {"English.ini", "español.ini"}) {
        // The source folder is joined to the path at compile time, so the test reads the language
        // files of the source tree. fromUtf8 is needed for the file name with ñ.
        const QString path = QStringLiteral(RAMIFLOXIA_SOURCE_DIR "/resources/Idiomas/") + QString::fromUtf8(file);
        // The fallback passed to the read is an empty string, so a missing key fails the check
        // just like a blank one.
        for (const char *key : {kMsgLastBox, kMsgRunFailed, kMsgTitleError, kMsgBadScale, kMsgRunLink, kMsgRunLinkTitle,
                                kMsgOpenLink})
            EXPECT_FALSE(IniFile::read(path, QStringLiteral("messages"), QString::fromLatin1(key), QString()).isEmpty())
                << file << " " << key;
    }
}
