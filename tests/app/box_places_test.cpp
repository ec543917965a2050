// The places of the boxes kept box by box (BoxPlaces) answer as a pass
// over every box does (BoxesMeetingOthers), through boxes moved, resized,
// reshaped, made transparent, added and removed, borders drawn another way,
// and boxes far outside any page, whatever order the changes and the
// questions come in.
#include "app/box_overlaps.h"
#include "model/document.h"
#include "platform/rounding.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Asks BoxPlaces about every box (or, `some`, a few) and compares.
void ExpectSame(BoxPlaces &places, const rf::Document &doc, std::mt19937 &rng, bool some, const char *step)
{
    const std::vector<bool> full = BoxesMeetingOthers(doc);
    if (some) {
        std::uniform_int_distribution<int> any(0, doc.Count() - 1);
        for (int k = 0; k < 3; ++k) {
            const int i = any(rng);
            ASSERT_EQ(places.Meets(doc, i), bool(full[size_t(i)])) << step << " box " << i;
        }
        return;
    }
    for (int i = 0; i < doc.Count(); ++i)
        ASSERT_EQ(places.Meets(doc, i), bool(full[size_t(i)])) << step << " box " << i;
}

TEST(BoxPlacesTest, AnswersAsAPassOverEveryBoxThroughRandomChanges)
{
    for (const bool borders : {false, true}) {
        std::mt19937 rng(borders ? 7 : 3);
        rf::Document doc;
        doc.ResetDefault();
        doc.dibujarborde = borders;
        doc.grosorborde = 2;
        doc.estiloborde = 3;  // the double line: a rhombus reaches further
        for (int i = 1; i < 60; ++i)
            doc.AddBoxFromBox0();
        std::uniform_real_distribution<float> at(0, 6000);
        std::uniform_real_distribution<float> size(15, 1500);
        const auto place = [&](int i) {
            rf::BoxData &b = doc.MutableBox(i);
            b.Left = at(rng);
            b.Top = at(rng);
            b.Width = size(rng);
            b.Height = size(rng);
            b.Shape = qint16(i % 4);
        };
        for (int i = 0; i < doc.Count(); ++i)
            place(i);
        BoxPlaces places;
        ExpectSame(places, doc, rng, false, "start");
        for (int step = 0; step < 400; ++step) {
            const int i = std::uniform_int_distribution<int>(0, doc.Count() - 1)(rng);
            const int kind = std::uniform_int_distribution<int>(0, 8)(rng);
            const char *what = "";
            if (kind <= 2) {
                what = "moved";
                doc.SetBoxValue(i, rf::BoxProp::Left, at(rng));
                places.Touched(i);
                if (kind == 2) {
                    doc.SetBoxValue(i, rf::BoxProp::Width, size(rng));
                    places.Touched(i);
                }
            } else if (kind == 3) {
                what = "replaced";
                place(i);
                doc.NotifyBoxReplaced(i);
                places.Touched(i);
            } else if (kind == 4) {
                what = "reshaped or transparent";
                doc.SetBoxValue(i, rf::BoxProp::Shape, (doc.Box(i).Shape + 1) % 4);
                places.Touched(i);
                doc.SetBoxValue(i, rf::BoxProp::TRANSPARENT, !doc.Box(i).TRANSPARENT);
                places.Touched(i);
            } else if (kind == 5) {
                what = "added";
                const int added = doc.AddBoxFromBox0();
                place(added);
                places.Resized(doc.Count());
            } else if (kind == 6 && doc.Count() > 2) {
                what = "removed";
                // The highest box goes; a box in the middle moves every
                // later box down one index (each touched).
                const int gone = step % 2 ? doc.UBound() : i;
                if (gone != 0) {
                    doc.RemoveBox(gone);
                    for (int j = gone; j < doc.Count(); ++j)
                        places.Touched(j);
                    places.Resized(doc.Count());
                }
            } else if (kind == 7) {
                what = "far away and back";
                doc.SetBoxValue(i, rf::BoxProp::Left, step % 3 ? 1e9f : at(rng));
                places.Touched(i);
            } else {
                what = "borders";
                doc.estiloborde = doc.estiloborde == 3 ? 1 : 3;
                places.Reset();
            }
            ASSERT_NO_FATAL_FAILURE(ExpectSame(places, doc, rng, step % 5 != 0, what)) << "step " << step;
        }
        // Nothing far away at the end: the answers come from the grid.
        for (int i = 0; i < doc.Count(); ++i) {
            doc.SetBoxValue(i, rf::BoxProp::Left, at(rng));
            places.Touched(i);
        }
        ASSERT_NO_FATAL_FAILURE(ExpectSame(places, doc, rng, false, "end"));
    }
}

TEST(BoxPlacesTest, BoxesAPixelApartDoNotMeetAndTouchingOnesDo)
{
    rf::Document doc;
    doc.ResetDefault();
    doc.AddBoxFromBox0();
    const float tw = rf::kTwipsPerPixel;
    for (int i = 0; i < 2; ++i) {
        rf::BoxData &b = doc.MutableBox(i);
        b.Top = 10 * tw;
        b.Width = 100 * tw;
        b.Height = 40 * tw;
    }
    doc.MutableBox(0).Left = 10 * tw;
    doc.MutableBox(1).Left = 110 * tw;  // pixel column 110 is box 0's last
    BoxPlaces places;
    EXPECT_TRUE(places.Meets(doc, 0));
    EXPECT_TRUE(places.Meets(doc, 1));
    doc.SetBoxValue(1, rf::BoxProp::Left, 111 * tw);
    places.Touched(1);
    EXPECT_FALSE(places.Meets(doc, 0));
    EXPECT_FALSE(places.Meets(doc, 1));
    // A box far outside any page: every box counts as meeting one.
    doc.SetBoxValue(1, rf::BoxProp::Top, -1e9f);
    places.Touched(1);
    EXPECT_TRUE(places.Meets(doc, 0));
    EXPECT_TRUE(places.Meets(doc, 5));
}

} // namespace
