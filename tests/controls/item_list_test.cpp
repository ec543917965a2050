// The list of texts behind the window's hidden lists: rows, the current row
// through edits, and its picture when shown.
#include "controls/item_list.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

using rf::ItemList;

// The items must go in first: a row number outside the list is ignored, so setting the current row
// on an empty list would not select anything.
void Fill(ItemList &l, const QStringList &items, int current)
{
    l.addItems(items);
    l.setCurrentRow(current);
}

} // namespace

TEST(ItemList, TheCurrentRowFollowsItsItemThroughEdits)
{
    struct Case
    {
        const char *what;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*edit)(ItemList &);
        QStringList items;
        int current;
    };
    const QStringList abc = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    // Each case starts from a, b, c with row 1 current. Inserting at or above that row pushes the
    // item down, so 1 becomes 2, and removing above it gives 0. Removing the current item leaves
    // -1 rather than picking a neighbour. Inserting at 3, the count, appends, while 4 is out of
    // range and changes nothing.
    const Case cases[] = {
        {"insert above", [](ItemList &l) { l.insertItem(0, QStringLiteral("x")); }, {"x", "a", "b", "c"}, 2},
        {"insert at it", [](ItemList &l) { l.insertItem(1, QStringLiteral("x")); }, {"a", "x", "b", "c"}, 2},
        {"insert below", [](ItemList &l) { l.insertItem(3, QStringLiteral("x")); }, {"a", "b", "c", "x"}, 1},
        {"insert past the end", [](ItemList &l) { l.insertItem(4, QStringLiteral("x")); }, {"a", "b", "c"}, 1},
        {"remove above", [](ItemList &l) { l.removeItem(0); }, {"b", "c"}, 0},
        {"remove it", [](ItemList &l) { l.removeItem(1); }, {"a", "c"}, -1},
        {"remove below", [](ItemList &l) { l.removeItem(2); }, {"a", "b"}, 1},
        {"remove out of range", [](ItemList &l) { l.removeItem(3); }, {"a", "b", "c"}, 1},
        {"replace a text", [](ItemList &l) { l.setText(2, QStringLiteral("z")); }, {"a", "b", "z"}, 1},
        {"replace out of range", [](ItemList &l) { l.setText(-1, QStringLiteral("z")); }, {"a", "b", "c"}, 1},
        {"clear", [](ItemList &l) { l.clear(); }, {}, -1},
        {"no row current", [](ItemList &l) { l.setCurrentRow(-1); }, {"a", "b", "c"}, -1},
        {"current out of range", [](ItemList &l) { l.setCurrentRow(3); }, {"a", "b", "c"}, 1},
    };
    for (const Case &c : cases) {
        // A fresh list for each case keeps one edit from affecting the next.
        ItemList l;
        Fill(l, abc, 1);
        c.edit(l);
        EXPECT_EQ(l.items(), c.items) << c.what;
        EXPECT_EQ(l.count(), c.items.size()) << c.what;
        EXPECT_EQ(l.currentRow(), c.current) << c.what;
    }
}

TEST(ItemList, ATextOutOfRangeIsEmpty)
{
    ItemList l;
    Fill(l, {QStringLiteral("a")}, 0);
    EXPECT_EQ(l.text(0), QStringLiteral("a"));
    // QString comparison treats null and empty as equal, so this accepts either.
    EXPECT_EQ(l.text(1), QString());
    EXPECT_EQ(l.text(-1), QString());
}

TEST(ItemList, ShownItPaintsItsRowsWithTheCurrentOneHighlighted)
{
    ItemList l;
    Fill(l, {QStringLiteral("first"), QStringLiteral("second")}, 1);
    // Room for three rows with only two items, so that the ground below the last item can be
    // sampled too.
    l.resize(120, 3 * l.fontMetrics().height());
    const QImage shot = l.grab().toImage();
    const int row = l.fontMetrics().height();
    // Both colours come from the list's own palette, which keeps the expectations independent of
    // the desktop theme.
    const QColor highlight = l.palette().color(QPalette::Highlight);
    const QColor base = l.palette().color(QPalette::Base);
    // Right of the texts: the first row on the base colour, the second
    // highlighted, the third (no item) on the base colour again.
    EXPECT_EQ(shot.pixelColor(110, 1 + row / 2), base);
    // The 1 skips the pixel above the first row; row + row / 2 then reaches the middle of the
    // second.
    EXPECT_EQ(shot.pixelColor(110, 1 + row + row / 2), highlight);
    EXPECT_EQ(shot.pixelColor(110, 1 + 2 * row + row / 2 - 2), base);
    // Some text is drawn on each of the two rows.
    auto inked = [&](int top, const QColor &ground) {
        for (int y = top; y < top + row; ++y)
            for (int x = 2; x < 60; ++x)
                if (shot.pixelColor(x, y) != ground)
                    return true;
        return false;
    };
    EXPECT_TRUE(inked(1, base));
    EXPECT_TRUE(inked(1 + row, highlight));
}
