// A document whose boxes lie past the largest page (as a drag could leave
// them once) opens: each such box is read onto the page, moved back just as
// far as needed, with everything else it holds; the other boxes and the
// page stay as stored, and the page read stays within the limits.
// (Such a document is described as refused, as larger than the program can
// open; it is read here, since the program itself could write it.)
#include "docfile/document_file.h"
#include "model/document.h"
#include "model/interaction.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace rf;

namespace {

struct Place
{
    float left, top, width, height;
};

// A diagram of boxes at their places, each captioned "b<i>", on a page of
// `width` x `height` twips.
Document Diagram(float width, float height, const std::vector<Place> &places)
{
    Document d;
    d.SetContSize(width, height);
    for (size_t i = 0; i < places.size(); ++i) {
        if (i > 0)
            d.AddBoxFromBox0();
        BoxData &b = d.MutableBox(int(i));
        b.Left = places[i].left;
        b.Top = places[i].top;
        b.Width = places[i].width;
        b.Height = places[i].height;
        b.Caption = QStringLiteral("b%1").arg(i);
    }
    if (places.size() > 1)
        d.Ligar(0, int(places.size()) - 1);
    return d;
}

double NeededWidth(const Document &d)
{
    double w = d.ContWidth();
    for (int i = 0; i < d.Count(); ++i)
        w = std::max(w, double(d.Box(i).Left) + d.Box(i).Width + 240);
    return w;
}

double NeededHeight(const Document &d)
{
    double h = d.ContHeight();
    for (int i = 0; i < d.Count(); ++i)
        h = std::max(h, double(d.Box(i).Top) + d.Box(i).Height + 240);
    return h;
}

}  // namespace

TEST(BoxesPastThePage, AreReadOntoTheLargestPageAndNothingElseMoves)
{
    constexpr float kMax = kMaxPageTwips;  // 240 000 twips
    struct Case
    {
        const char *what;
        float pageW, pageH;
        std::vector<Place> places;
        std::vector<Place> want;  // where each box is read
        float wantPageW, wantPageH;
    } cases[] = {
        // The drag of the report: a box at Left 288 900 beside a wide row.
        {"past the right edge", 181740, 8550,
         {{240, 240, 1575, 615}, {180000, 240, 1575, 615}, {288900, 1095, 1575, 615}},
         {{240, 240, 1575, 615}, {180000, 240, 1575, 615}, {kMax - 240 - 1575, 1095, 1575, 615}},
         181740, 8550},
        {"below the bottom edge, partly", 8535, 7095,
         {{240, 240, 1575, 615}, {1200, kMax - 300, 1575, 615}},
         {{240, 240, 1575, 615}, {1200, kMax - 240 - 615, 1575, 615}}, 8535, 7095},
        // Larger than the largest page: as large as the page, at its edge.
        {"larger than the page", 8535, 7095,
         {{240, 240, 1575, 615}, {1.0e8f, 500, 1.0e8f, 615}},
         {{240, 240, 1575, 615}, {0, 500, kMax - 240, 615}}, 8535, 7095},
        // A tall page (10 000 px) with boxes down to its bottom and one box
        // past the right edge: widest first would move the bottom row up;
        // the height is kept instead and only the far box moves, across, to
        // the width the height leaves (10 000 px).
        {"beside a tall page", 150000, 150000,
         {{240, 240, 1575, 615}, {240, 149000, 1575, 615}, {2000, 149000, 1575, 615}, {200000, 600, 1575, 615}},
         {{240, 240, 1575, 615}, {240, 149000, 1575, 615}, {2000, 149000, 1575, 615},
          {150000 - 240 - 1575, 600, 1575, 615}},
         150000, 150000},
        // A page as wide as can be whose lowest box asks for more height
        // than the pixels the width leave (6 250 px): widest first, as the
        // growth does, that box goes up onto the page.
        {"below the widest page", kMax, 90000,
         {{kMax - 2000, 240, 1575, 615}, {240, 95000, 1575, 615}},
         {{kMax - 2000, 240, 1575, 615}, {240, 93750 - 240 - 615, 1575, 615}}, kMax, 90000},
    };
    QTemporaryDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Document written = Diagram(c.pageW, c.pageH, c.places);
        const QString path = dir.filePath(QStringLiteral("past.qzm"));
        ASSERT_TRUE(GuardarEsquema(written, path, false, {}));
        Document current, out;
        QString why;
        QStringList skipped;
        ASSERT_EQ(LeerEsquema(path, current, &out, &why, nullptr, nullptr, &skipped), LoadResult::Loaded)
            << why.toStdString();
        EXPECT_TRUE(skipped.isEmpty());
        ASSERT_EQ(out.Count(), int(c.want.size()));
        for (int i = 0; i < out.Count(); ++i) {
            const BoxData &b = out.Box(i);
            const Place &w = c.want[size_t(i)];
            EXPECT_EQ(b.Left, w.left) << i;
            EXPECT_EQ(b.Top, w.top) << i;
            EXPECT_EQ(b.Width, w.width) << i;
            EXPECT_EQ(b.Height, w.height) << i;
            EXPECT_EQ(b.Caption, QStringLiteral("b%1").arg(i));
        }
        EXPECT_EQ(out.lista(), written.lista());
        EXPECT_EQ(out.ContWidth(), c.wantPageW);
        EXPECT_EQ(out.ContHeight(), c.wantPageH);
        EXPECT_TRUE(PageSizeFits(NeededWidth(out), NeededHeight(out)));
    }
}
