/*
 * Runs the commands that align, resize, space out, mirror and scale the boxes of a Document, plus
 * two small helpers, and compares the results with numbers worked out by hand. MakeDoc builds a
 * diagram with chosen boxes selected, the command edits it in place, and a TestHost notes the
 * redraws it was asked for. The host's list is not cleared between calls, so a test that reuses
 * one host checks the total, while a test that needs a fresh count makes a new host.
 */
#include "model/arrange.h"

#include "tests/support/scripted_messages.h"

#include <gtest/gtest.h>

#include <memory>

using namespace rf;

namespace {

// Takes the place of the window. A message lookup answers with its own key behind "msg:", so a
// test can tell which key was asked for without loading message texts.
class TestHost : public EditingHost {
public:
    QList<int> redraws;
    void RedibujarTodo(int NumOpt) override { redraws << NumOpt; }
    QString LeerMensaje(const QString &key) override { return QStringLiteral("msg:") + key; }
    // What the window does once a command is over: shows its messages.
    void Tell() { TellNotices(TakeNotices()); }
};

struct Geo {
    float left, top, width, height;
    bool selected;
};

// One box per entry, captioned "b0", "b1"...
Document MakeDoc(std::initializer_list<Geo> boxes)
{
    Document doc;
    int i = 0;
    for (const Geo &g : boxes) {
        // A new Document already holds one box, so entry 0 fills that one and only later entries
        // add another. The reference below is fetched after the add, so it is not held while the
        // set of boxes grows. An empty list would still give one box.
        if (i > 0) doc.AddBoxFromBox0();
        BoxData &b = doc.MutableBox(i);
        b.Caption = QStringLiteral("b%1").arg(i);
        b.Left = g.left;
        b.Top = g.top;
        b.Width = g.width;
        b.Height = g.height;
        b.BorderStyle = g.selected ? 1 : 0;
        b.Visible = true;
        ++i;
    }
    return doc;
}

}  // namespace

TEST(Alinear, AverageLineOfTheSelection)
{
    // By edge, Lefts 100, 200 and 600 average to 300. By centre, widths 1000 and 500 put the
    // centres at 500 and 1250, mean 875; taking off half of each width gives 375 and 625. The
    // third case has an unselected box at 900, which neither moves nor counts in the mean.
    struct Case {
        bool WoH, ByCenter;
        std::initializer_list<Geo> boxes;
        std::vector<float> expected;  // Left (WoH) or Top of each box
    } cases[] = {
        {true, false, {{100, 0, 50, 50, true}, {200, 0, 50, 50, true}, {600, 0, 50, 50, true}}, {300, 300, 300}},
        {true, true, {{0, 0, 1000, 50, true}, {1000, 0, 500, 50, true}}, {375, 625}},
        {false, false, {{0, 100, 50, 50, true}, {0, 900, 50, 50, false}, {0, 300, 50, 50, true}}, {200, 900, 200}},
        {false, true, {{0, 0, 50, 400, true}, {0, 1000, 50, 200, true}}, {450, 550}},  // centres at 650
    };
    for (const Case &c : cases) {
        Document doc = MakeDoc(c.boxes);
        TestHost host;
        EXPECT_TRUE(Alinear(doc, host, c.WoH, c.ByCenter));
        for (int i = 0; i < doc.Count(); ++i)
            EXPECT_FLOAT_EQ(c.WoH ? doc.Box(i).Left : doc.Box(i).Top, c.expected[size_t(i)]) << i;
        EXPECT_EQ(host.redraws, QList<int>{0});
    }
}

TEST(Igualar, AverageSizeAndNoSelectionDoesNothing)
{
    Document doc = MakeDoc({{0, 0, 100, 400, true}, {500, 50, 300, 800, true}, {0, 0, 10, 10, false}});
    TestHost host;
    // False evens out heights, (400 + 800) / 2 = 600, and true evens out widths, (100 + 300) / 2 =
    // 200. The unselected third box stays out of the mean.
    EXPECT_TRUE(Igualar(doc, host, false));
    EXPECT_EQ(doc.Box(0).Height, 600);
    EXPECT_EQ(doc.Box(1).Height, 600);
    EXPECT_EQ(doc.Box(2).Height, 10);
    EXPECT_EQ(doc.Box(1).Left, 500);  // grows from its top left corner
    EXPECT_TRUE(Igualar(doc, host, true));
    EXPECT_EQ(doc.Box(0).Width, 200);
    EXPECT_EQ(host.redraws.size(), 2);

    // With nothing selected both commands return false and ask for no redraw, unlike Repartir and
    // Simetria below, which redraw even then.
    Document none = MakeDoc({{0, 0, 100, 400, false}});
    TestHost h2;
    EXPECT_FALSE(Igualar(none, h2, true));
    EXPECT_FALSE(Alinear(none, h2, true, false));
    EXPECT_TRUE(h2.redraws.isEmpty());
}

TEST(Repartir, EvenStepsInIndexOrder)
{
    // The selected Lefts run from 100 to 900, and that span is divided by the number of boxes, not
    // by the gaps between them: 800 / 3 = 266.667. The first selected box therefore moves off the
    // minimum to 366.667, and the last lands on 900. The unselected 9999 does not stretch the
    // span.
    Document doc = MakeDoc({{100, 0, 50, 50, true}, {0, 0, 50, 50, false}, {500, 0, 50, 50, true},
                            {9999, 0, 50, 50, false}, {900, 0, 50, 50, true}});
    TestHost host;
    Repartir(doc, host, true);
    EXPECT_NEAR(doc.Box(0).Left, 366.667, 0.01);
    EXPECT_NEAR(doc.Box(2).Left, 633.333, 0.01);
    EXPECT_FLOAT_EQ(doc.Box(4).Left, 900);
    EXPECT_EQ(doc.Box(1).Left, 0);
    EXPECT_EQ(doc.Box(3).Left, 9999);

    // Index order, not order along the axis: the last box lands on the max.
    Document rev = MakeDoc({{900, 100, 50, 50, true}, {100, 700, 50, 50, true}});
    Repartir(rev, host, false);
    EXPECT_FLOAT_EQ(rev.Box(0).Top, 400);
    EXPECT_FLOAT_EQ(rev.Box(1).Top, 700);

    // A single box is both minimum and maximum, so the step is 0 and it stays put.
    Document one = MakeDoc({{300, 200, 50, 50, true}});
    Repartir(one, host, true);
    EXPECT_EQ(one.Box(0).Left, 300);

    Document none = MakeDoc({{300, 200, 50, 50, false}});
    Repartir(none, host, true);
    EXPECT_EQ(host.redraws.size(), 4);  // always redraws
}

TEST(Simetria, MirroredCopiesBecomeTheSelection)
{
    Document doc = MakeDoc({{1000, 300, 800, 400, true}});
    doc.MutableBox(0).UsePicture = true;
    doc.MutableBox(0).PicArray = QByteArray("pixels");
    doc.MutableBox(0).Shape = 2;
    // Linking the box to itself leaves a link that touches the copied box, so a copy that took
    // links along would show up in lista().
    ASSERT_TRUE(doc.Ligar(0, 0));
    TestHost host;
    EXPECT_EQ(Simetria(doc, host, false), QList<int>{1});
    const BoxData &c = doc.Box(1);
    // The axis is the right edge, 1000 + 800 = 1800. The mirror image starts right there, and a
    // gap of 240 is added: 2040.
    EXPECT_EQ(c.Left, 2040);  // axis 1800
    EXPECT_EQ(c.Top, 300);
    EXPECT_EQ(c.Width, 800);
    EXPECT_EQ(c.Caption, QStringLiteral("b0"));
    EXPECT_EQ(c.PicArray, QByteArray("pixels"));
    EXPECT_EQ(c.Shape, 2);
    EXPECT_EQ(doc.Box(0).BorderStyle, 0);
    EXPECT_EQ(c.BorderStyle, 1);
    EXPECT_EQ(doc.lista(), QStringList{"0,0"});  // no links for the copy
    EXPECT_EQ(host.redraws, QList<int>{0});

    // True mirrors to the left, about the smallest selected Left, 1000. Box 0 reflects to 2 * 1000
    // - 1000 - 500 = 500, less the gap of 240 gives 260; box 2 reflects to -500 and ends at -740.
    // Negative positions are kept, not clamped.
    Document left = MakeDoc({{1000, 0, 500, 100, true}, {5000, 0, 500, 100, false}, {2000, 0, 500, 100, true}});
    TestHost h2;
    EXPECT_EQ(Simetria(left, h2, true), (QList<int>{3, 4}));
    EXPECT_EQ(left.Box(3).Left, 260);
    EXPECT_EQ(left.Box(4).Left, -740);  // left of the page origin
    for (int i = 0; i < 3; ++i) EXPECT_EQ(left.Box(i).BorderStyle, 0);

    Document none = MakeDoc({{1000, 0, 500, 100, false}});
    TestHost h3;
    EXPECT_TRUE(Simetria(none, h3, true).isEmpty());
    EXPECT_EQ(none.Count(), 1);
    EXPECT_EQ(h3.redraws, QList<int>{0});
}

TEST(Minimo, SmallestOverAllBoxes)
{
    // The codes 18, 19, 11 and 10 pick Left, Top, Width and Height, and unselected boxes count
    // too. The results are compared as float variants; an unknown code gives an invalid one.
    Document doc = MakeDoc({{300, 50, 10, 20, false}, {120, 70, 5, 40, true}, {900, 10, 30, 1, false}});
    EXPECT_EQ(Minimo(doc, 18), QVariant(120.0f));
    EXPECT_EQ(Minimo(doc, 19), QVariant(10.0f));
    EXPECT_EQ(Minimo(doc, 11), QVariant(5.0f));
    EXPECT_EQ(Minimo(doc, 10), QVariant(1.0f));
    EXPECT_FALSE(Minimo(doc, 5).isValid());
}

TEST(NaN, NumbersAndWords)
{
    EXPECT_FALSE(NaN(QStringLiteral("250")));
    EXPECT_FALSE(NaN(12.5));
    EXPECT_FALSE(NaN(QStringLiteral("12.5")));
    EXPECT_FALSE(NaN(QStringLiteral("-3")));
    EXPECT_TRUE(NaN(QStringLiteral("abc")));
    // Empty text and text with only a leading number both count as not a number.
    EXPECT_TRUE(NaN(QStringLiteral("")));
    EXPECT_TRUE(NaN(QStringLiteral("12abc")));
}

TEST(ScaleData, MultipliesPageSettingsAndBoxes)
{
    Document doc = MakeDoc({{100, 200, 300, 400, false}, {10, 20, 30, 40, true}});
    doc.MutableBox(0).FontSize = 9;
    doc.SetContSize(8535, 7095);
    doc.GrosorLinea = 1;
    doc.Ancho2Linea = 2;
    doc.radiofacil = 2000;
    doc.GridX = 150;
    doc.GridY = 120;
    doc.grosorborde = 3;
    doc.AlturaFlechas = 100;
    TestHost host;
    EXPECT_TRUE(ScaleData(doc, host, 2));
    EXPECT_EQ(doc.ContWidth(), 17070);
    EXPECT_EQ(doc.ContHeight(), 14190);
    EXPECT_EQ(doc.GrosorLinea, 2);
    EXPECT_EQ(doc.Ancho2Linea, 4);
    EXPECT_EQ(doc.radiofacil, 4000);
    EXPECT_EQ(doc.GridX, 300);
    EXPECT_EQ(doc.GridY, 240);
    EXPECT_EQ(doc.grosorborde, 6);
    EXPECT_EQ(doc.AlturaFlechas, 200);
    EXPECT_EQ(doc.Box(0).FontSize, 18);
    EXPECT_EQ(doc.Box(0).Left, 200);
    EXPECT_EQ(doc.Box(0).Top, 400);
    EXPECT_EQ(doc.Box(0).Width, 600);
    EXPECT_EQ(doc.Box(1).Height, 80);
    EXPECT_TRUE(host.redraws.isEmpty());

    // Scaling works on the values left by the first call: 9 became 18, and 18 * 0.25 = 4.5.
    ASSERT_TRUE(ScaleData(doc, host, 0.25));
    EXPECT_EQ(doc.Box(0).FontSize, 4);  // 4.5 halves to even
}

TEST(ScaleData, RefusesFactorsThatCollapseTheDiagram)
{
    auto script = std::make_shared<ScriptedMessages>();
    ScopedMessageHandler guard(script);
    // NaN needs its own case because each ordered comparison with it is false, so a plain "f <= 0"
    // check would let it through.
    for (double f : {0.0, -1.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
        Document doc = MakeDoc({{100, 200, 300, 400, true}});
        doc.GridX = 150;
        const Document before = doc;
        TestHost host;
        EXPECT_FALSE(ScaleData(doc, host, f));
        // The refusal only queues its message; Tell shows it, which is what puts one entry per
        // factor in the script's log.
        host.Tell();
        EXPECT_EQ(doc.Box(0), before.Box(0));
        EXPECT_EQ(doc.GridX, 150);
        EXPECT_EQ(doc.ContWidth(), before.ContWidth());
    }
    ASSERT_EQ(script->log().size(), 4);
    EXPECT_EQ(script->log()[0].text, QStringLiteral("msg:badscale"));
    EXPECT_EQ(script->log()[0].title, QStringLiteral("msg:c6"));
}
