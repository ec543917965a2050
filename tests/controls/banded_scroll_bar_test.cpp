// A scroll bar drawn in bands gives the same pixels as the style drawing it
// in one go.
#include "controls/banded_scroll_bar.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOptionSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

using rf::BandedScrollBarStyle;

// Fills the image with a colour the style never uses, so that any pixel a
// banded drawing failed to cover would show.
QImage Canvas(QSize size, QImage::Format format)
{
    QImage img(size, format);
    img.fill(QColor(255, 0, 255));
    return img;
}

struct Look {
    const char *name;
    QStyle::State state;
    QStyle::SubControls active;
};

TEST(BandedScrollBar, EveryLookOfABarMatchesTheStyleDrawingItAtOnce)
{
    std::unique_ptr<QStyle> plain(QStyleFactory::create(QStringLiteral("Fusion")));
    ASSERT_TRUE(plain);
    BandedScrollBarStyle banded(QStyleFactory::create(QStringLiteral("Fusion")));
    // Give the style a widget, as a paint does.
    QScrollBar vertical(Qt::Vertical), horizontal(Qt::Horizontal);

    const Look looks[] = {
        {"plain", QStyle::State_Enabled, QStyle::SC_None},
        {"disabled", QStyle::State_None, QStyle::SC_None},
        {"slider under the pointer", QStyle::State_Enabled | QStyle::State_MouseOver, QStyle::SC_ScrollBarSlider},
        {"slider held", QStyle::State_Enabled | QStyle::State_Sunken, QStyle::SC_ScrollBarSlider},
        {"down arrow held", QStyle::State_Enabled | QStyle::State_Sunken, QStyle::SC_ScrollBarAddLine},
        {"up arrow under the pointer", QStyle::State_Enabled | QStyle::State_MouseOver, QStyle::SC_ScrollBarSubLine},
        {"page above held", QStyle::State_Enabled | QStyle::State_Sunken, QStyle::SC_ScrollBarSubPage},
    };
    // Lengths around the band and margin sizes and a window's size; ranges
    // from none (the slider fills the groove) to a long document.
    const int lengths[] = {40, 79, 80, 95, 96, 143, 144, 145, 700, 1013};
    const int maxima[] = {0, 100, 20000};
    const QImage::Format formats[] = {QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB32};

    int cases = 0, inBands = 0;
    // Draws the bar once by the style and once through the bands, each on
    // an image that ends where the bar does, as the painter of a paint event
    // ends there (the bar inside a larger window is the last test's).
    const auto check = [&](Qt::Orientation orientation, QImage::Format format, int length, int maximum, int value,
                           const Look &look) {
        QScrollBar &bar = orientation == Qt::Vertical ? vertical : horizontal;
        QStyleOptionSlider opt;
        opt.initFrom(&bar);
        opt.orientation = orientation;
        opt.rect = orientation == Qt::Vertical ? QRect(0, 0, 17, length) : QRect(0, 0, length, 17);
        opt.minimum = 0;
        opt.maximum = maximum;
        opt.sliderPosition = opt.sliderValue = value;
        opt.singleStep = 60;
        opt.pageStep = 120;
        opt.subControls = QStyle::SC_All;
        opt.state = look.state | (orientation == Qt::Horizontal ? QStyle::State_Horizontal : QStyle::State_None);
        opt.activeSubControls = look.active;

        QImage expected = Canvas(opt.rect.size(), format);
        QImage actual = Canvas(opt.rect.size(), format);
        {
            QPainter p(&expected);
            plain->drawComplexControl(QStyle::CC_ScrollBar, &opt, &p, &bar);
        }
        {
            QPainter p(&actual);
            ++cases;
            inBands += banded.DrawsInBands(&opt, &p);
            banded.drawComplexControl(QStyle::CC_ScrollBar, &opt, &p, &bar);
        }
        return actual == expected;
    };
    for (const Qt::Orientation orientation : {Qt::Vertical, Qt::Horizontal})
        for (const QImage::Format format : formats)
            for (const int length : lengths)
                for (const int maximum : maxima)
                    for (const int value : {0, maximum / 3, maximum})
                        for (const Look &look : looks)
                            ASSERT_TRUE(check(orientation, format, length, maximum, value, look))
                                << look.name << ", " << (orientation == Qt::Vertical ? "vertical " : "horizontal ")
                                << length << " px, maximum " << maximum << ", value " << value << ", format "
                                << int(format);
    // Every bar, long or short, upright or wide, went through the bands.
    EXPECT_EQ(inBands, cases);
}

TEST(BandedScrollBar, DrawsAsTheStyleWhereBandsCouldNotKnowThePixels)
{
    BandedScrollBarStyle banded(QStyleFactory::create(QStringLiteral("Fusion")));
    QScrollBar bar(Qt::Vertical);
    QStyleOptionSlider opt;
    opt.initFrom(&bar);
    opt.rect = QRect(0, 0, 17, 700);
    opt.subControls = QStyle::SC_All;

    QImage img(40, 800, QImage::Format_ARGB32_Premultiplied);
    {
        QPainter p(&img);
        EXPECT_TRUE(banded.DrawsInBands(&opt, &p));
        p.setOpacity(0.5);
        EXPECT_FALSE(banded.DrawsInBands(&opt, &p)) << "half opaque";
        p.setOpacity(1);
        p.scale(2, 2);
        EXPECT_FALSE(banded.DrawsInBands(&opt, &p)) << "scaled";
        p.resetTransform();
        p.setCompositionMode(QPainter::CompositionMode_Multiply);
        EXPECT_FALSE(banded.DrawsInBands(&opt, &p)) << "blended";
    }
    QImage hidpi(80, 1600, QImage::Format_ARGB32_Premultiplied);
    hidpi.setDevicePixelRatio(2);
    {
        QPainter p(&hidpi);
        EXPECT_FALSE(banded.DrawsInBands(&opt, &p)) << "scale 2 screen";
    }
    {
        QPainter p(&img);
        QStyleOptionSlider noGroove = opt;
        noGroove.subControls = QStyle::SC_ScrollBarSlider;
        EXPECT_FALSE(banded.DrawsInBands(&noGroove, &p)) << "no groove";
        QStyleOptionSlider seeThrough = opt;
        QColor clear = seeThrough.palette.button().color();
        clear.setAlpha(128);
        seeThrough.palette.setColor(QPalette::Button, clear);
        EXPECT_FALSE(banded.DrawsInBands(&seeThrough, &p)) << "see-through button colour";
    }
    // Another style is drawn by itself.
    std::unique_ptr<QStyle> windows(QStyleFactory::create(QStringLiteral("Windows")));
    if (windows) {
        BandedScrollBarStyle other(windows.release());
        QPainter p(&img);
        EXPECT_FALSE(other.DrawsInBands(&opt, &p));
    }
}

// Marks every `stripe`-th row of a bar's groove, as a style with a pattern
// along the bar would.
void Stripes(const QRect &bar, int stripe, QPainter &painter)
{
    if (stripe > 0)
        for (int y = bar.top() + stripe; y < bar.bottom(); y += stripe)
            painter.fillRect(QRect(bar.left() + 3, y, 4, 1), Qt::red);
}

// Bands drawn through Fusion with the stripes, counted.
class CountingBands : public BandedScrollBarStyle
{
public:
    explicit CountingBands(int stripe)
        : BandedScrollBarStyle(QStyleFactory::create(QStringLiteral("Fusion"))), m_stripe(stripe)
    {
    }
    mutable int drawings = 0;

protected:
    void DrawBand(const QStyleOptionSlider &option, QPainter &painter, const QWidget *widget) const override
    {
        ++drawings;
        BandedScrollBarStyle::DrawBand(option, painter, widget);
        Stripes(option.rect, m_stripe, painter);
    }

private:
    int m_stripe;
};

// Bands in the middle of a long bar, under the same parts, take the pixels
// of the first of them, but only when the style draws that one with all its
// rows alike.
TEST(BandedScrollBar, MiddleBandsAreDrawnOnceWhenTheStyleDrawsThemAlike)
{
    std::unique_ptr<QStyle> plain(QStyleFactory::create(QStringLiteral("Fusion")));
    ASSERT_TRUE(plain);
    QScrollBar bar(Qt::Vertical);
    for (const int maximum : {0, 20000})
        for (const int stripe : {0, 50}) {
            QStyleOptionSlider opt;
            opt.initFrom(&bar);
            opt.orientation = Qt::Vertical;
            opt.rect = QRect(0, 0, 17, 700);
            opt.maximum = maximum;
            opt.sliderPosition = opt.sliderValue = maximum / 3;
            opt.pageStep = 120;
            opt.subControls = QStyle::SC_All;
            opt.state = QStyle::State_Enabled;

            QImage expected = Canvas(opt.rect.size(), QImage::Format_RGB32);
            {
                QPainter p(&expected);
                plain->drawComplexControl(QStyle::CC_ScrollBar, &opt, &p, &bar);
                Stripes(opt.rect, stripe, p);
            }
            CountingBands banded(stripe);
            QImage actual = Canvas(opt.rect.size(), QImage::Format_RGB32);
            {
                QPainter p(&actual);
                ASSERT_TRUE(banded.DrawsInBands(&opt, &p));
                banded.drawComplexControl(QStyle::CC_ScrollBar, &opt, &p, &bar);
            }
            EXPECT_EQ(actual, expected) << "maximum " << maximum << ", stripe " << stripe;
            const int bands = (700 + BandedScrollBarStyle::kBandRows - 1) / BandedScrollBarStyle::kBandRows;
            if (stripe > 0)
                EXPECT_EQ(banded.drawings, bands) << "a stripe in every band: each is drawn";
            else
                EXPECT_LT(banded.drawings, bands) << "maximum " << maximum;
        }
}

// The bar as the window shows it: QScrollBars with the style installed,
// painted inside a parent, against plain ones, through scrolling and
// resizing.
TEST(BandedScrollBar, AnInstalledBarPaintsAsAPlainOne)
{
    QWidget window;
    window.resize(900, 800);
    struct Pair {
        QScrollBar *plain, *banded;
        QPoint plainAt, bandedAt;
    };
    const Pair pairs[] = {
        {new QScrollBar(Qt::Vertical, &window), new QScrollBar(Qt::Vertical, &window), {10, 7}, {60, 7}},
        {new QScrollBar(Qt::Horizontal, &window), new QScrollBar(Qt::Horizontal, &window), {100, 20}, {100, 60}},
    };
    for (const Pair &pair : pairs) {
        BandedScrollBarStyle::Install(pair.banded);
        ASSERT_NE(pair.banded->style(), pair.plain->style());
        // Made by the bar and gone with it.
        EXPECT_EQ(pair.banded->style()->parent(), pair.banded);
        for (QScrollBar *bar : {pair.plain, pair.banded}) {
            bar->setRange(0, 5000);
            bar->setPageStep(120);
        }
        pair.plain->move(pair.plainAt);
        pair.banded->move(pair.bandedAt);
    }
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    for (const int value : {0, 1234, 5000})
        for (const int length : {731, 300, 90})
            for (const Pair &pair : pairs) {
                for (QScrollBar *bar : {pair.plain, pair.banded}) {
                    bar->setValue(value);
                    bar->resize(bar->orientation() == Qt::Vertical ? QSize(17, length) : QSize(length, 17));
                }
                const QImage shot = window.grab().toImage();
                const QSize size = pair.plain->size();
                EXPECT_EQ(shot.copy(QRect(pair.plainAt, size)), shot.copy(QRect(pair.bandedAt, size)))
                    << (pair.plain->orientation() == Qt::Vertical ? "vertical" : "horizontal") << ", value "
                    << value << ", length " << length;
            }
}

} // namespace
