// The copies made for the page: a copy the page took stays kept by its
// picture's bytes (a page asking again finds it without a decode), within
// the store's bound, going before the copies not taken yet, and all of them
// when memory is short.
#include "pictures/made_copies.h"

#include <QByteArray>
#include <QImage>

#include <gtest/gtest.h>

using rf::pictures::MadeCopies;
using rf::pictures::PictureCopyForm;

namespace {

// A copy of `bytes` bytes (RGB32, one pixel row of bytes / 4).
QImage CopyOf(qint64 bytes, QRgb fill)
{
    QImage img(int(bytes / 4 / 1024), 1024, QImage::Format_RGB32);
    img.fill(fill);
    return img;
}

QByteArray Picture(int n)
{
    return QByteArray("picture bytes ") + QByteArray::number(n);
}

const PictureCopyForm kForm{QSize(16, 1024), qRgb(255, 255, 255), false};

} // namespace

TEST(MadeCopiesTest, ACopyTakenIsFoundAgainByEqualBytesUntilMemoryIsShort)
{
    MadeCopies made;
    const QImage copy = CopyOf(16 * 1024 * 4, qRgb(10, 20, 30));
    made.Keep(Picture(1), kForm, copy);
    EXPECT_EQ(made.Bytes(), copy.sizeInBytes());

    ASSERT_TRUE(made.Take(Picture(1), kForm));
    EXPECT_EQ(made.Bytes(), 0);
    EXPECT_EQ(made.TakenBytes(), copy.sizeInBytes());
    // Other buffers, the same bytes (an undo level read back): found, the
    // same pixels, and still kept.
    const QByteArray again = Picture(1);
    ASSERT_NE(again.constData(), Picture(1).constData());
    EXPECT_TRUE(made.Has(again, kForm));
    const std::optional<QImage> back = made.Take(again, kForm);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, copy);
    EXPECT_TRUE(made.Has(Picture(1), kForm));
    // Another form or other bytes: not there.
    EXPECT_FALSE(made.Has(Picture(2), kForm));
    EXPECT_FALSE(made.Has(Picture(1), PictureCopyForm{QSize(16, 1024), qRgb(255, 255, 255), true}));

    // A copy handed over from elsewhere is kept as taken too.
    made.KeepTaken(Picture(2), kForm, copy);
    EXPECT_TRUE(made.Has(Picture(2), kForm));
    EXPECT_EQ(made.TakenBytes(), 2 * copy.sizeInBytes());

    made.ForgetTaken();
    EXPECT_FALSE(made.Has(Picture(1), kForm));
    EXPECT_FALSE(made.Has(Picture(2), kForm));
    EXPECT_EQ(made.TakenBytes(), 0);
    EXPECT_EQ(made.Bytes(), 0);
}

TEST(MadeCopiesTest, CopiesTakenGoFirstTheOldestFirstAndNeverPastTheBound)
{
    MadeCopies made;
    // Nothing asked for: the least bound holds.
    ASSERT_EQ(made.Bound(), MadeCopies::kLeastBytes);
    const qint64 quarter = MadeCopies::kLeastBytes / 4;
    // Four taken copies fill the store.
    for (int n = 0; n < 4; ++n) {
        made.Keep(Picture(n), kForm, CopyOf(quarter, qRgb(n, 0, 0)));
        ASSERT_TRUE(made.Take(Picture(n), kForm));
    }
    EXPECT_EQ(made.TakenBytes(), 4 * quarter);
    // Picture 0 asked for again: the newest of those taken.
    ASSERT_TRUE(made.Take(Picture(0), kForm));

    // A copy not taken yet makes room for itself: the oldest taken goes.
    made.Keep(Picture(10), kForm, CopyOf(quarter, qRgb(0, 10, 0)));
    EXPECT_TRUE(made.Has(Picture(10), kForm));
    EXPECT_FALSE(made.Has(Picture(1), kForm));
    EXPECT_TRUE(made.Has(Picture(0), kForm));
    EXPECT_EQ(made.Bytes(), quarter);
    EXPECT_LE(made.Bytes() + made.TakenBytes(), made.Bound());

    // A taken copy never pushes out one not taken yet: beyond the bound it
    // goes itself once the other taken ones are gone.
    made.Keep(Picture(11), kForm, CopyOf(quarter, qRgb(0, 11, 0)));
    made.Keep(Picture(12), kForm, CopyOf(quarter, qRgb(0, 12, 0)));
    made.Keep(Picture(13), kForm, CopyOf(quarter, qRgb(0, 13, 0)));
    EXPECT_EQ(made.Bytes(), 4 * quarter);
    EXPECT_EQ(made.TakenBytes(), 0);
    made.KeepTaken(Picture(20), kForm, CopyOf(quarter, qRgb(0, 0, 20)));
    EXPECT_FALSE(made.Has(Picture(20), kForm));
    for (int n = 10; n < 14; ++n)
        EXPECT_TRUE(made.Has(Picture(n), kForm)) << n;
}
