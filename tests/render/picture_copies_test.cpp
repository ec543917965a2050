// Box pictures kept at the size they are drawn: the pixels drawn from a
// kept copy are those of the picture stretched straight from its decoded
// form (a table of pictures, sizes, positions, see-through keying, back
// colours and printer scales), a redraw of an unchanged page decodes
// nothing, nor does one after a box moved or the bytes were read back into
// new buffers, and the store is sized from what the page needs.
#include "graphics/cont.h"
#include "graphics/print_surface.h"
#include "graphics/raster.h"
#include "model/document.h"
#include "pictures/picture_loader.h"
#include "platform/rounding.h"
#include "render/picture_copies.h"
#include "render/redraw.h"
#include "render/shapes.h"
#include "tests/support/own_program_folder.h"
#include "tests/support/plain_page.h"
#include "tests/support/png_bytes.h"
#include "tests/support/redraw_hooks.h"
#include "tests/support/scripted_messages.h"

#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using rf::BoxData;
using rf::Document;
using namespace rf::render;

namespace {

[[maybe_unused]] ::testing::Environment *const g_ownProgramFolder =
    ::testing::AddGlobalTestEnvironment(new rf::test::OwnProgramFolder);

// A photo-like picture: smooth gradients with grain, so that every
// stretched pixel depends on several source pixels.
QImage Photo(int w, int h, int seed)
{
    QImage img(w, h, QImage::Format_RGB32);
    QRandomGenerator rnd{uint32_t(seed)};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y,
                         qRgb((x * 255 / std::max(1, w - 1) + int(rnd.bounded(40))) % 256,
                              (y * 255 / std::max(1, h - 1) + int(rnd.bounded(40))) % 256,
                              ((x + y) * 7 + seed * 31) % 256));
    return img;
}

// A picture with see-through parts (an alpha channel) over a white corner,
// for the back colour and the keyed copy.
QImage SeeThrough(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(Qt::white);
    for (int y = h / 4; y < h; ++y)
        for (int x = w / 4; x < w; ++x)
            img.setPixel(x, y, qRgba((x * 40) % 256, 0, (y * 50) % 256, (x + y) % 2 ? 255 : 0));
    return img;
}

// A background no picture pixel can hide in.
QImage Busy(QSize size)
{
    QImage img(size, QImage::Format_RGB32);
    QRandomGenerator rnd(11);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, 0xFF000000u | (rnd.generate() & 0xFFFFFFu));
    return img;
}

enum class Pic { Jpeg, Png, SeeThroughPng, Tiny, Broken };

QByteArray BytesOf(Pic pic)
{
    switch (pic) {
    case Pic::Jpeg:
        return rf::test::EncodedBytes(Photo(80, 60, 1), "JPEG");
    case Pic::Png:
        return rf::test::PngBytes(Photo(64, 48, 2));
    case Pic::SeeThroughPng:
        return rf::test::PngBytes(SeeThrough(40, 30));
    case Pic::Tiny:
        return rf::test::PngBytes(Photo(3, 2, 3));
    case Pic::Broken:
        return QByteArray(90, '\x7F');
    }
    return {};
}

struct Case
{
    const char *what;
    Pic pic;
    float left, top, width, height; // twips
    bool keyed;                     // see-through (by name) with TransImage on
    double scale;                   // 1: the page; 2: a printer at twice its resolution
    int32_t back;                   // the scratch picture's back colour
};

const Case kCases[] = {
    {"photo shrunk", Pic::Jpeg, 150, 150, 3000, 2000, false, 1, 0xFFFFFF},
    {"photo grown", Pic::Jpeg, 300, 150, 4500, 3600, false, 1, 0xFFFFFF},
    {"odd size, halves of a pixel", Pic::Png, 247.5, 232.5, 1234.5, 777, false, 1, 0xFFFFFF},
    {"between pixels", Pic::Png, 251.3, 229.9, 2001.7, 1499.2, false, 1, 0xFFFFFF},
    {"one pixel high", Pic::Jpeg, 150, 300, 1500, 15, false, 1, 0xFFFFFF},
    {"one pixel wide", Pic::Png, 150, 300, 15, 900, false, 1, 0xFFFFFF},
    {"tiny picture, large box", Pic::Tiny, 150, 150, 3000, 1500, false, 1, 0xFFFFFF},
    {"see-through parts over the back colour", Pic::SeeThroughPng, 150, 150, 2400, 1800, false, 1, 0x00C0FF},
    {"keyed", Pic::SeeThroughPng, 150, 150, 2400, 1800, true, 1, 0xFFFFFF},
    {"keyed, other back colour", Pic::SeeThroughPng, 157.5, 142.5, 1700, 1300, true, 1, 0x336699},
    {"keyed photo", Pic::Jpeg, 150, 150, 3000, 2000, true, 1, 0xFFFFFF},
    {"printer", Pic::Jpeg, 150, 150, 3000, 2000, false, 2, 0xFFFFFF},
    {"printer, keyed", Pic::SeeThroughPng, 247.5, 232.5, 2400, 1800, true, 2, 0xFFFFFF},
    {"placeholder", Pic::Broken, 150, 150, 1500, 1500, false, 1, 0xFFFFFF},
    {"placeholder keyed", Pic::Broken, 150, 150, 1500, 1500, true, 1, 0xFFFFFF},
};

Document OneBox(const Case &c)
{
    Document doc = rf::test::PlainPageDocument();
    BoxData &b = doc.MutableBox(0);
    b.Left = c.left;
    b.Top = c.top;
    b.Width = c.width;
    b.Height = c.height;
    b.BackColor = 0x2040E0;
    b.TRANSPARENT = false;
    b.UsePicture = true;
    b.PicArray = BytesOf(c.pic);
    b.PictureName = QString::fromLatin1(c.keyed ? "dibujo.gif" : "foto.jpg");
    doc.TransImage = c.keyed;
    return doc;
}

// The surface a case draws on: the page, or a printer at `scale` times the
// page's resolution, over the busy background.
struct Target
{
    explicit Target(double scale) : scale(scale)
    {
        const QSize size(int(std::lround(360 * scale)), int(std::lround(300 * scale)));
        image = Busy(size);
        if (scale == 1) {
            surface = std::make_unique<rf::clsCont>(&image);
        } else {
            auto printer = std::make_unique<rf::clsPrint>(&image, QSizeF(360 * rf::kTwipsPerPixel, 300 * rf::kTwipsPerPixel));
            printer->UpdateUnits();
            surface = std::move(printer);
        }
    }
    double scale;
    QImage image;
    std::unique_ptr<rf::clsSurface> surface;
};

// What the picture stage draws, without any copy: the box's back colour,
// then the picture decoded from its bytes and stretched with smoothing
// straight over the box's rectangle (for a keyed picture, stretched over
// the back colour and copied without the colour of its top-left pixel).
QImage DirectStretch(Document &doc, const Case &c)
{
    Target t(c.scale);
    const BoxData &b = doc.Box(0);
    const auto px = [&](double v) { return rf::CLng(v / rf::kTwipsPerPixel * c.scale); };
    const QRect box(px(b.Left), px(b.Top), px(b.Width), px(b.Height));
    QImage picture = QImage::fromData(b.PicArray);
    if (picture.isNull())
        picture = rf::pictures::PlaceholderPicture();
    if (c.keyed) {
        QImage stretched(box.size(), QImage::Format_RGB32);
        stretched.fill(rf::OleColorToQColor(c.back));
        {
            QPainter p(&stretched);
            p.setRenderHint(QPainter::SmoothPixmapTransform, true);
            p.drawImage(QRect(QPoint(0, 0), box.size()), picture);
        }
        const QRgb key = stretched.pixel(0, 0);
        rf::SurfacePainter p(*t.surface);
        rf::TransBlt(*p, box.x(), box.y(), box.width(), box.height(), stretched, 0, 0,
                     rf::RGBColor(qRed(key), qGreen(key), qBlue(key)));
    } else {
        PintarFondoCuadro(doc, 0, *t.surface);
        rf::SurfacePainter p(*t.surface);
        p->fillRect(box, rf::OleColorToQColor(c.back));
        p->setRenderHint(QPainter::SmoothPixmapTransform, true);
        p->drawImage(box, picture);
    }
    t.surface.reset();
    return t.image;
}

QImage ThroughTheStage(Document &doc, const Case &c)
{
    Target t(c.scale);
    RedrawHooks hooks;
    hooks.PictempBackColor = c.back;
    RedibujarImagenes(doc, *t.surface, false, hooks);
    t.surface.reset();
    return t.image;
}

class PictureCopiesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetPictureReports();
        ClearScaledPictureCache();
        globalImage::ClearPictureCache();
        m_guard = std::make_unique<rf::ScopedMessageHandler>(std::make_shared<rf::ScriptedMessages>());
    }
    void TearDown() override
    {
        ClearScaledPictureCache();
        globalImage::ClearPictureCache();
        m_guard.reset();
    }
    std::unique_ptr<rf::ScopedMessageHandler> m_guard;
};

} // namespace

// Guards against a kept copy that differs from the picture stretched for
// its box: the first redraw (which makes the copy) and the second (which
// draws the kept one) give the direct stretch's pixels exactly.
TEST_F(PictureCopiesTest, PixelsAreThoseOfTheDirectStretch)
{
    for (const Case &c : kCases) {
        ClearScaledPictureCache();
        Document doc = OneBox(c);
        const QImage want = DirectStretch(doc, c);
        const QImage first = ThroughTheStage(doc, c);
        const QImage second = ThroughTheStage(doc, c);
        EXPECT_TRUE(first == want) << c.what << " (first redraw)";
        EXPECT_TRUE(second == want) << c.what << " (second redraw)";
        // The page's copies are kept, a printer's are not.
        EXPECT_EQ(KeptPictureCopies().Entries(), c.scale == 1 ? 1 : 0) << c.what;
    }
}

namespace {

// Boxes of 1 500 x 1 000 twips (100 x 67 pixels) in rows of four, each
// showing a picture of its own, JPEG and PNG in turn.
Document PictureDocument(int count)
{
    Document doc = rf::test::PlainPageDocument();
    for (int i = 0; i < count; ++i) {
        const int k = i == 0 ? 0 : doc.AddBoxFromBox0();
        BoxData &b = doc.MutableBox(k);
        b.Left = float(150 + 1800 * (i % 4));
        b.Top = float(150 + 1200 * (i / 4));
        b.Width = 1500;
        b.Height = 1000;
        b.TRANSPARENT = false;
        b.UsePicture = true;
        const QImage photo = Photo(160, 120, 10 + i);
        b.PicArray = i % 2 ? rf::test::PngBytes(photo) : rf::test::EncodedBytes(photo, "JPEG");
        b.PictureName = QStringLiteral("foto%1.%2").arg(i).arg(i % 2 ? "png" : "jpg");
    }
    return doc;
}

struct Page
{
    explicit Page(Document &d) : doc(d), page(d, 0xFFFFFF), cont(&page.Image()), hooks(HooksOf(page)) {}
    // As the window does after an edit, with the decoding of the pictures
    // the redraw needs; the pictures decoded meanwhile.
    qint64 Redraw(bool sinCuadricula = false)
    {
        const qint64 before = globalImage::PicturesDecoded();
        rf::TellNotices(RedibujarTodo(doc, cont, hooks, sinCuadricula));
        return globalImage::PicturesDecoded() - before;
    }
    Document &doc;
    PageImage page;
    rf::clsCont cont;
    RedrawHooks hooks;
};

} // namespace

// Guards against redraws that decode the document's pictures again: after
// the first redraw, neither an unchanged page (nor its flattening), nor a
// box moved, nor every picture's bytes read back into new buffers (as an
// undo level or a reopened document gives them), nor an emptied
// decoded-picture cache makes a redraw decode a picture; a box given a new
// size decodes its own.
TEST_F(PictureCopiesTest, RedrawsOfAnEditedPageDecodeNothing)
{
    constexpr int kCount = 12;
    Document doc = PictureDocument(kCount);
    Page p(doc);
    EXPECT_EQ(p.Redraw(), kCount);
    EXPECT_EQ(KeptPictureCopies().Entries(), kCount);
    const QImage drawn = p.page.Image().copy();

    EXPECT_EQ(p.Redraw(), 0) << "unchanged";
    EXPECT_TRUE(p.page.Image() == drawn);

    doc.MutableBox(5).Left += 45;
    doc.MutableBox(5).Top += 90;
    EXPECT_EQ(p.Redraw(), 0) << "one box moved";
    doc.MutableBox(5).Left -= 45;
    doc.MutableBox(5).Top -= 90;
    EXPECT_EQ(p.Redraw(), 0) << "moved back";
    EXPECT_TRUE(p.page.Image() == drawn);

    for (int i = 0; i < kCount; ++i) {
        const QByteArray &old = doc.Box(i).PicArray;
        doc.MutableBox(i).PicArray = QByteArray(old.constData(), old.size());
    }
    EXPECT_EQ(p.Redraw(), 0) << "bytes in new buffers";
    EXPECT_TRUE(p.page.Image() == drawn);

    globalImage::ClearPictureCache();
    EXPECT_EQ(p.Redraw(), 0) << "no decoded picture kept";
    EXPECT_TRUE(p.page.Image() == drawn);
    // The flattening of an export, or of a backup copy's thumbnail, at the
    // page's scale.
    EXPECT_EQ(p.Redraw(true), 0) << "flattened";

    doc.MutableBox(2).Width = 2000;
    EXPECT_EQ(p.Redraw(), 1) << "one box resized";
    EXPECT_EQ(p.Redraw(), 0) << "resized, again";
    EXPECT_EQ(KeptPictureCopies().Entries(), kCount + 1);
}

// The printer draws at its own size: it decodes what it needs and keeps no
// copy, and the page's copies stay.
TEST_F(PictureCopiesTest, PrinterDrawsAtItsOwnSize)
{
    Document doc = PictureDocument(4);
    Page p(doc);
    EXPECT_EQ(p.Redraw(), 4);
    globalImage::ClearPictureCache();
    QImage paper(2 * 1200, 2 * 600, QImage::Format_RGB32);
    paper.fill(Qt::white);
    {
        rf::clsPrint printer(&paper, QSizeF(1200 * rf::kTwipsPerPixel, 600 * rf::kTwipsPerPixel));
        printer.UpdateUnits();
        ASSERT_FLOAT_EQ(printer.api_x(), 2);
        const qint64 before = globalImage::PicturesDecoded();
        const auto batch = DecodeDocumentPictures(doc, p.hooks, false);
        RedibujarImagenes(doc, printer, false, p.hooks);
        EXPECT_EQ(globalImage::PicturesDecoded() - before, 4);
    }
    // The first box's picture lands at twice its page position and size.
    EXPECT_NE(paper.pixel(2 * 10 + 2, 2 * 10 + 2), qRgb(255, 255, 255));
    EXPECT_EQ(paper.pixel(2 * 10 - 1, 2 * 10 + 2), qRgb(255, 255, 255));
    EXPECT_EQ(KeptPictureCopies().Entries(), 4);
    EXPECT_EQ(p.Redraw(), 0);
}

// The store is sized from the page: twice what its pictures take at their
// drawn sizes, at least kMinBytes, at most kMaxBytes, but never less than
// the page needs (up to a quarter of the machine's memory); beyond it the
// copies used longest ago go.
TEST_F(PictureCopiesTest, SizedFromWhatThePageNeeds)
{
    PictureCopies copies;
    const struct
    {
        qint64 need, capacity;
    } sizes[] = {
        {0, PictureCopies::kMinBytes},
        {PictureCopies::kMinBytes / 2, PictureCopies::kMinBytes},
        {100LL << 20, 200LL << 20},
        {PictureCopies::kMaxBytes / 2, PictureCopies::kMaxBytes},
        {PictureCopies::kMaxBytes, PictureCopies::kMaxBytes},
        // 20 copies of 3 000 x 2 700 pixels: the page's copies all fit.
        {20LL * 3000 * 2700 * 4, std::min(20LL * 3000 * 2700 * 4, PictureCopies::Ceiling())},
        {qint64(1) << 50, PictureCopies::Ceiling()},
    };
    for (const auto &s : sizes) {
        copies.FitTo(s.need);
        EXPECT_EQ(copies.Capacity(), s.capacity) << s.need;
    }

    // Copies of 4 MB each in a store of 32 MB: the ninth pushes out the one
    // found longest ago.
    copies.FitTo(0);
    const QImage four(1024, 1024, QImage::Format_RGB32);
    for (int i = 0; i < 8; ++i)
        copies.Keep(PictureId{size_t(i), 1}, 1024, 1024, 0, PictureCopy{four, false});
    EXPECT_EQ(copies.Entries(), 8);
    EXPECT_TRUE(copies.Find(PictureId{0, 1}, 1024, 1024, 0).has_value());
    copies.Keep(PictureId{8, 1}, 1024, 1024, 0, PictureCopy{four, false});
    EXPECT_EQ(copies.Entries(), 8);
    EXPECT_TRUE(copies.Find(PictureId{0, 1}, 1024, 1024, 0).has_value());
    EXPECT_FALSE(copies.Find(PictureId{1, 1}, 1024, 1024, 0).has_value());
    EXPECT_EQ(copies.Bytes(), 8 * four.sizeInBytes());
    // Another size or back colour is another copy.
    EXPECT_FALSE(copies.Find(PictureId{0, 1}, 1024, 1023, 0).has_value());
    EXPECT_FALSE(copies.Find(PictureId{0, 1}, 1024, 1024, 1).has_value());
    // A copy larger than one page may keep is made and not kept.
    copies.Keep(PictureId{9, 1}, 4097, 4096, 0, PictureCopy{QImage(4097, 4096, QImage::Format_RGB32), false});
    EXPECT_FALSE(copies.Find(PictureId{9, 1}, 4097, 4096, 0).has_value());
    copies.Clear();
    EXPECT_EQ(copies.Bytes(), 0);
}

// The page's need is what the stage sizes the store from.
TEST_F(PictureCopiesTest, TheStageSizesTheStoreFromThePage)
{
    // Two boxes of 1 600 x 1 600 pixels: 10 MB each, 20 MB in all.
    Document doc = PictureDocument(2);
    for (int i = 0; i < 2; ++i) {
        doc.MutableBox(i).Left = float(150 + 25000 * i);
        doc.MutableBox(i).Width = 24000;
        doc.MutableBox(i).Height = 24000;
    }
    Page p(doc);
    p.Redraw();
    EXPECT_EQ(KeptPictureCopies().Capacity(), 2 * 2 * 1600 * 1600 * 4);
    EXPECT_EQ(KeptPictureCopies().Entries(), 2);
    // The need follows the page from one redraw to the next: a box resized,
    // then one too large for a copy of its own, which is drawn straight
    // unless its picture is keyed (a see-through picture with TransImage):
    // that setting alone changes the need.
    BoxData &b = doc.MutableBox(1);
    b.Width = 27000;
    b.Height = 27000;
    p.Redraw();
    EXPECT_EQ(KeptPictureCopies().Capacity(), 2 * (1600 * 1600 + 1800 * 1800) * 4);
    BoxData &big = doc.MutableBox(1);
    big.Width = 31500;
    big.Height = 31500;
    big.PictureName = QStringLiteral("foto.gif");
    for (const bool keyed : {false, true, false}) {
        doc.TransImage = keyed;
        p.Redraw();
        EXPECT_EQ(KeptPictureCopies().Capacity(),
                  keyed ? 2 * (1600 * 1600 + 2100 * 2100) * 4 : PictureCopies::kMinBytes)
            << keyed;
    }
}

// Equal bytes in any buffer have one identity; other bytes, another. A
// buffer no box holds any more is let go at the end of the stage. (The
// record of identities is the process's, shared with the picture cache:
// the counts are of the buffers this test adds.)
TEST_F(PictureCopiesTest, IdentityFollowsTheBytesNotTheBuffer)
{
    PictureCopies copies;
    copies.ForgetUnusedBuffers();
    const int known = copies.KnownBuffers();
    const QByteArray a = BytesOf(Pic::Png);
    const QByteArray sameBytes(a.constData(), a.size());
    QByteArray other = a;
    other[other.size() - 1] = char(other[other.size() - 1] ^ 1);
    const PictureId id = copies.Identify(a);
    EXPECT_EQ(copies.Identify(a), id);
    EXPECT_EQ(copies.Identify(sameBytes), id);
    EXPECT_FALSE(copies.Identify(other) == id);
    EXPECT_FALSE(copies.Identify(a.left(a.size() - 1)) == id);
    EXPECT_EQ(copies.Identify(QByteArray::fromRawData(a.constData(), a.size())), id);
    EXPECT_EQ(copies.KnownBuffers(), known + 4);  // a, sameBytes, other, the shorter one
    copies.ForgetUnusedBuffers();
    EXPECT_EQ(copies.KnownBuffers(), known + 3);  // the shorter one was a temporary
    {
        QByteArray gone(a.constData(), a.size());
        EXPECT_EQ(copies.Identify(gone), id);
    }
    copies.ForgetUnusedBuffers();
    EXPECT_EQ(copies.KnownBuffers(), known + 3);
}
