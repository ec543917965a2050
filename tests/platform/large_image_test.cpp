// Big pictures in memory that may be backed by large pages behave as any
// other picture: size, row length, drawing, copies that do not share pixels.
#include "platform/large_image.h"

#include <QPainter>

#include <gtest/gtest.h>

TEST(LargeImage, BehavesAsAnOrdinaryPictureOfItsSize)
{
    const QSize sizes[] = {{1, 1}, {100, 30}, {569, 473}, {4093, 1537}, {1, 3000000}};
    for (const QSize &size : sizes) {
        QImage img = rf::NewLargeImage(size, QImage::Format_RGB32);
        ASSERT_FALSE(img.isNull()) << size.width() << "x" << size.height();
        const QImage plain(size, QImage::Format_RGB32);
        EXPECT_EQ(img.size(), size);
        EXPECT_EQ(img.format(), QImage::Format_RGB32);
        EXPECT_EQ(img.bytesPerLine(), plain.bytesPerLine());
        img.fill(Qt::white);
        {
            QPainter p(&img);
            p.fillRect(QRect(0, size.height() - 1, 1, 1), Qt::red);
        }
        // A copy has pixels of its own.
        QImage copy = img;
        copy.setPixel(0, 0, qRgb(0, 0, 255));
        EXPECT_EQ(img.pixel(0, 0), size.height() == 1 ? qRgb(255, 0, 0) : qRgb(255, 255, 255));
        EXPECT_EQ(img.pixel(0, size.height() - 1), qRgb(255, 0, 0));
        EXPECT_EQ(copy.pixel(0, 0), qRgb(0, 0, 255));
    }
    EXPECT_TRUE(rf::NewLargeImage(QSize(0, 10), QImage::Format_RGB32).isNull());
}
