// Deleting a selection in one pass against deleting its boxes one by one
// (the first selected box, again and again): the same boxes, fields that
// stay with their index, pictures left behind by boxes passing through an
// index, links, current box and outcome. And the integer form of the links
// against their text after every kind of change.
#include "model/document.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <utility>
#include <vector>

using namespace rf;

namespace {

// The deletion as the delete command did it, box by box.
int OneByOne(Document &doc, bool *lastBox)
{
    int deleted = 0;
    *lastBox = false;
    for (int k = doc.SelFirst(); k >= 0; k = doc.SelFirst()) {
        const RemoveResult r = doc.RemoveBox(k);
        if (r == RemoveResult::Removed) {
            ++deleted;
        } else {
            *lastBox = r == RemoveResult::OnlyBoxLeft;
            if (!*lastBox) doc.QuitarSele();
            break;
        }
    }
    return deleted;
}

void ExpectLinksMatchText(const Document &doc)
{
    ASSERT_EQ(doc.Links().size(), size_t(doc.ListCount()));
    for (int i = 0; i < doc.ListCount(); ++i) {
        const Document::LinkPair &l = doc.Links()[size_t(i)];
        EXPECT_EQ(doc.lista().at(i), Document::LinkText(l.parent, l.child)) << "item " << i;
    }
}

void ExpectSame(const Document &a, const Document &b)
{
    ASSERT_EQ(a.Count(), b.Count());
    for (int i = 0; i < a.Count(); ++i)
        EXPECT_TRUE(a.Box(i) == b.Box(i)) << "box " << i << ": " << a.Box(i).Caption.toStdString() << " / "
                                          << b.Box(i).Caption.toStdString();
    EXPECT_EQ(a.lista(), b.lista());
    EXPECT_EQ(a.cuadrosel(), b.cuadrosel());
    ExpectLinksMatchText(a);
    ExpectLinksMatchText(b);
}

// n boxes with fields that move and fields that stay with the index, some
// with a picture in use, some with picture bytes not in use; `selected` in
// a hundred chance of each box; random links (self links and repeats too).
Document RandomDiagram(std::mt19937 &rng, int n, int selected, int links)
{
    Document doc;
    for (int i = 1; i < n; ++i) doc.AddBoxFromBox0();
    std::uniform_int_distribution<int> pct(0, 99);
    for (int i = 0; i < n; ++i) {
        BoxData &b = doc.MutableBox(i);
        b.Caption = QStringLiteral("c%1").arg(i);
        b.Left = float(15 * i);
        b.LineColor = qint32(i * 7);
        b.Shadow = pct(rng) < 50;
        b.ShadowPosition = i;
        b.Remarked = pct(rng) < 30;
        b.UsePicture = pct(rng) < 40;
        if (b.UsePicture || pct(rng) < 50) {
            b.PicArray = QByteArray(8, char('a' + i % 26)) + QByteArray::number(i);
            b.PictureName = QStringLiteral("p%1.png").arg(i);
        }
        b.BorderStyle = pct(rng) < selected ? 1 : 0;
    }
    std::uniform_int_distribution<int> box(0, n - 1);
    for (int k = 0; k < links; ++k) doc.Ligar(box(rng), box(rng));
    doc.SetCuadrosel(box(rng));
    return doc;
}

TEST(RemoveSelection, SameDocumentAsDeletingOneByOne)
{
    std::mt19937 rng(20240517);
    for (int round = 0; round < 600; ++round) {
        const int n = 1 + int(rng() % 40);
        const int selected = std::array<int, 5>{0, 10, 50, 90, 100}[rng() % 5];
        const Document base = RandomDiagram(rng, n, selected, int(rng() % (2 * n + 1)));
        SCOPED_TRACE(::testing::Message() << "round " << round << ", " << n << " boxes, " << selected << "%");

        Document one = base;
        bool lastOne = false;
        const int deletedOne = OneByOne(one, &lastOne);

        Document pass = base;
        bool lastPass = false;
        const int deletedPass = pass.RemoveSelection(&lastPass);

        EXPECT_EQ(deletedPass, deletedOne);
        EXPECT_EQ(lastPass, lastOne);
        ExpectSame(pass, one);
        EXPECT_FALSE(pass.HaySele() && lastPass);
    }
}

// Links that name no box any more (all boxes but box 0 removed without
// touching the links) go as they did one by one, also with one box left.
TEST(RemoveSelection, LinksNamingNoBoxGoAsTheyDidOneByOne)
{
    for (const int boxes : {1, 2, 4}) {
        Document base;
        for (int i = 1; i < 6; ++i) base.AddBoxFromBox0();
        for (const auto &[p, c] : std::vector<std::pair<int, int>>{{0, 5}, {4, 3}, {0, 0}, {1, 2}, {5, 5}})
            base.Ligar(p, c);
        base.RemoveAllButBox0();
        for (int i = 1; i < boxes; ++i) base.AddBoxFromBox0();
        base.MutableBox(0).BorderStyle = 1;
        SCOPED_TRACE(::testing::Message() << boxes << " boxes");
        Document one = base;
        bool lastOne = false;
        OneByOne(one, &lastOne);
        Document pass = base;
        bool lastPass = false;
        pass.RemoveSelection(&lastPass);
        EXPECT_EQ(lastPass, lastOne);
        ExpectSame(pass, one);
    }
}

// The integer pairs follow the text through every change of the list.
TEST(DocumentLinks, IntegerPairsFollowTheText)
{
    Document doc;
    for (int i = 1; i < 8; ++i) doc.AddBoxFromBox0();
    for (int i = 1; i < 8; ++i) doc.Ligar(i - 1, i);
    doc.Ligar(QStringLiteral("3"), QStringLiteral("3"));
    ExpectLinksMatchText(doc);
    doc.DesligarCuadro(3);
    ExpectLinksMatchText(doc);
    doc.RemoveBox(2);
    ExpectLinksMatchText(doc);
    doc.RemoveLinkAt(0);
    ExpectLinksMatchText(doc);
    EXPECT_EQ(doc.SetLista({QStringLiteral("1,2"), QStringLiteral("x"), QStringLiteral("4,0"), QStringLiteral("9,1")}),
              2);
    ExpectLinksMatchText(doc);
    EXPECT_EQ(doc.lista(), (QStringList{QStringLiteral("1,2"), QStringLiteral("4,0")}));
    doc.ActualizarTablaL(1);
    ExpectLinksMatchText(doc);
    const Document copy = doc;
    ExpectLinksMatchText(copy);
    doc.ClearLinks();
    EXPECT_TRUE(doc.Links().empty());
}

}  // namespace
