// The option windows of the JPEG, GIF and web page exports: what each
// opening starts with and what their controls hand on.
#include "export/dither8bpp.h"
#include "export/gif_export.h"
#include "model/idioma.h"
#include "windows/gif_options.h"
#include "windows/html_options.h"
#include "windows/jpeg_options.h"
#include "tests/support/scoped_global.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <gtest/gtest.h>

using namespace rf;

// Drives the three option windows through their own controls and click handlers, without showing
// them. The JPEG and web page windows hand their result to a host interface, replaced here by
// hosts that record the calls, while the GIF window writes straight into global settings, which
// the test therefore saves and restores. The web page window also stores its choices in the
// Document. A last test builds the JPEG and GIF windows in two languages and measures whether
// their texts fit.
TEST(JpegOptions, DefaultsGreyScaleWidthAndHandOn)
{
    struct Call { QString ruta; int calidad; QString sub; bool gris; QString com; };
    std::vector<Call> calls;
    struct Host : JpegOptionsHost
    {
        // Only a reference is kept, so the vector must be declared before the host and outlive it;
        // the records are read after the window is gone.
        explicit Host(std::vector<Call> &c) : calls(c) {}
        void GuardarJPG(const QString &r, int q, const QString &s, bool g, const QString &c) override
        {
            calls.push_back({r, q, s, g, c});
        }
        void Ayuda(const QString &, bool) override {}
        std::vector<Call> &calls;
    } hooks(calls);
    {
        JpegOptionsDialog jp(hooks, false);
        EXPECT_EQ(jp.cboSubSample()->count(), 16);
        EXPECT_EQ(jp.cboSubSample()->itemText(15), QStringLiteral("4:4  [Máxima compresión]"));
        const int narrow = jp.width();
        // The button widens the window and then disables itself, so one window can be widened this
        // way only once.
        jp.more_Click();
        EXPECT_GT(jp.width(), narrow);
        EXPECT_FALSE(jp.more()->isEnabled());
        // Grey scale locks the subsampling box, and a second click frees it again. The third click
        // below leaves grey on, after entry 1 was chosen, and that entry is still handed on as
        // "1:2" although the box is locked by then.
        jp.Check1()->click();
        EXPECT_FALSE(jp.cboSubSample()->isEnabled());
        jp.Check1()->click();
        EXPECT_TRUE(jp.cboSubSample()->isEnabled());
        jp.setQueryPath(QStringLiteral("/docs/a.jpg"));
        jp.HScroll1()->setValue(40);
        jp.cboSubSample()->setCurrentIndex(1);
        jp.Check1()->click();
        // An emptied comment must arrive as an empty string, not be replaced by a default text.
        jp.Text1()->clear();
        jp.command1_Click();
    }
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].ruta, QStringLiteral("/docs/a.jpg"));
    EXPECT_EQ(calls[0].calidad, 40);
    EXPECT_EQ(calls[0].sub, QStringLiteral("1:2"));
    EXPECT_TRUE(calls[0].gris);
    EXPECT_TRUE(calls[0].com.isEmpty());
    // "Cancelar" hands nothing on; a new window starts anew.
    JpegOptionsDialog again(hooks, false);
    EXPECT_EQ(again.HScroll1()->value(), 100);
    EXPECT_EQ(again.cboSubSample()->currentIndex(), 3);
    EXPECT_FALSE(again.Check1()->isChecked());
    again.command2_Click();
    EXPECT_EQ(calls.size(), 1u);
}

TEST(GifOptions, OpeningResetsDitherAndInterlaceButtonsSetTheSettings)
{
    // The guards need names: an unnamed one would restore its value at the end of its own
    // statement. Starting from mode 2 and interlace off makes the reset to 1 and on visible when
    // the window opens.
    const auto dither = rf::test::ScopedSet(mDither8bpp::DitherMode, mDither8bpp::SetDitherMode, 2);
    const auto interlaced = rf::test::ScopedReplace(mGIFSaveEx::GifInterlaced, false);
    const auto transparent = rf::test::ScopedReplace(mGIFSaveEx::GifTransparent, false);
    // Replacing a value with itself changes nothing now, but puts the old value back when the test
    // ends.
    const auto comment = rf::test::ScopedReplace(mGIFSaveEx::GifComment, mGIFSaveEx::GifComment);
    const auto cancelled = rf::test::ScopedReplace(mGIFSaveEx::GifCancelled, mGIFSaveEx::GifCancelled);
    {
        GifOptionsDialog g;
        EXPECT_EQ(mDither8bpp::DitherMode(), 1);
        EXPECT_TRUE(mGIFSaveEx::GifInterlaced);
        EXPECT_FALSE(g.cTransparent()->isChecked());
        // The dither and transparency clicks take effect at once, before the window is accepted;
        // the comment text is taken over only on accepting.
        g.oDither(2)->click();
        EXPECT_EQ(mDither8bpp::DitherMode(), 2);
        g.cTransparent()->click();
        EXPECT_TRUE(mGIFSaveEx::GifTransparent);
        g.tComment()->setPlainText(QStringLiteral("nota"));
        g.command1_Click();
        EXPECT_FALSE(mGIFSaveEx::GifCancelled);
        EXPECT_EQ(mGIFSaveEx::GifComment, QStringLiteral("nota"));
    }
    {
        GifOptionsDialog g;
        g.command2_Click();
        EXPECT_TRUE(mGIFSaveEx::GifCancelled);
        EXPECT_EQ(mGIFSaveEx::GifComment, QStringLiteral("nota"));  // only "Aceptar" takes it
    }
    {
        // Closed by the system's keystroke: counted as "Cancelar" (our choice).
        mGIFSaveEx::GifCancelled = false;
        GifOptionsDialog g;
        // The flag was cleared just before, since the previous block left it true and the check
        // would otherwise pass whatever reject did.
        g.reject();
        EXPECT_TRUE(mGIFSaveEx::GifCancelled);
    }
}

TEST(HtmlOptions, GuardarStoresTheVariablesAndOpensThePageOnlyWhenAsked)
{
    Document doc;
    QStringList written, opened;
    // Records saved paths and opened addresses in separate lists, so the test can tell a page that
    // was only written from one that was also opened.
    struct Host : HtmlOptionsHost
    {
        Host(QStringList &w, QStringList &o) : written(w), opened(o) {}
        bool GuardarHTML(const QString &r) override
        {
            written << r;
            return true;
        }
        // Red sits in the low byte here, so 0x0000FF is pure red and ends up in the document as
        // the web colour "FF0000".
        std::optional<uint32_t> ElegirColor() override { return 0x0000FF; }
        QString ElegirFuente(QWidget *) override { return QString(); }
        void OpcionesGif(QWidget *) override {}
        void Navegar(const QString &u) override { opened << u; }
        void Ayuda(const QString &, bool) override {}
        QStringList &written, &opened;
    } hooks(written, opened);
    {
        HtmlOptionsDialog ht(doc, hooks);
        EXPECT_EQ(ht.Text1()->text(), QStringLiteral("Mi esquema"));
        // The window is never shown, so isVisible would be false for every control; isHidden tells
        // whether this one was hidden itself.
        EXPECT_TRUE(ht.cGifConfig()->isHidden());
        // The slider value 4 reads "H4" in the window but is stored in the document as "h4".
        ht.stam()->setValue(4);
        EXPECT_EQ(ht.tam()->text(), QStringLiteral("H4"));
        ht.Text1()->setText(QStringLiteral("T"));
        EXPECT_EQ(ht.xtitle()->text(), QStringLiteral("T"));
        ht.titlecolor_Click();
        ht.cFormat()->setCurrentIndex(1);
        ht.cFormat_Click();
        EXPECT_FALSE(ht.cGifConfig()->isHidden());
        ht.setQueryPath(QStringLiteral("/docs/p q.html"));
        // Saving writes the page first and then opens it, as the box for that is ticked from the
        // start. The blank in the path stays as it is in the file address.
        ht.image3_Click();
    }
    EXPECT_EQ(written, QStringList{QStringLiteral("/docs/p q.html")});
    EXPECT_EQ(opened, QStringList{QStringLiteral("file:///docs/p q.html")});
    EXPECT_EQ(doc.HTitulo, QStringLiteral("T"));
    EXPECT_EQ(doc.HTamano, QStringLiteral("h4"));
    EXPECT_EQ(doc.HTituloColor, QStringLiteral("FF0000"));
    EXPECT_EQ(doc.HFondoColor, QStringLiteral("FFFFFF"));
    EXPECT_FALSE(doc.HFormatH);
    {
        HtmlOptionsDialog ht(doc, hooks);
        ht.cOpenBrowser()->setChecked(false);
        ht.image3_Click();
        // The first window left this false with the second format. Untouched, a new window sets it
        // to true, so the format is not carried over from the document.
        EXPECT_TRUE(doc.HFormatH);
    }
    EXPECT_EQ(opened.size(), 1);
    {
        HtmlOptionsDialog ht(doc, hooks);
        // Leaving through this handler neither saves nor opens, so the count of written pages
        // stays at the two from the earlier windows.
        ht.image2_Click();
    }
    EXPECT_EQ(written.size(), 2);
}

// Every one-line text of the JPEG and GIF option windows fits its control
// (a cut-off "Comentario:" was seen), and the GIF window is wide enough for
// its frame to show the whole title.
TEST(ExportOptions, TextsFitTheirControlsAndTheGifTitleFitsTheFrame)
{
    // Visits nested controls as well, and uses EXPECT so that one run names each control that is
    // too narrow.
    auto fits = [](QWidget *window) {
        for (QWidget *w : window->findChildren<QWidget *>()) {
            auto *label = qobject_cast<QLabel *>(w);
            // A wrapping label may break its text over several lines, so its preferred width says
            // nothing about cut-off text.
            if (label && label->wordWrap())
                continue;
            if (label || qobject_cast<QCheckBox *>(w) || qobject_cast<QRadioButton *>(w)) {
                EXPECT_GE(w->width(), w->sizeHint().width()) << w->objectName().toStdString();
            }
        }
    };
    struct Host : JpegOptionsHost
    {
        void GuardarJPG(const QString &, int, const QString &, bool, const QString &) override {}
        void Ayuda(const QString &, bool) override {}
    } hooks;
    // In both shipped languages (the language folder beside the tests).
    for (const char *language : {"español.ini", "English.ini"}) {
        SCOPED_TRACE(language);
        // The language is set before the windows are built, and the old one returns at the end of
        // each pass. The name is read as UTF-8 because of its "ñ".
        const auto restore = test::ScopedReplace(modIdioma::IdiomaActual, QString::fromUtf8(language));
        JpegOptionsDialog jp(hooks, false);
        fits(&jp);

        GifOptionsDialog gif(false);
        fits(&gif);
        QFont bold = QApplication::font();
        bold.setBold(true);
        EXPECT_GE(gif.width(), QFontMetrics(bold).horizontalAdvance(gif.windowTitle()) + 112);
        // The frames and the comment fill the widened window.
        for (const char *name : {"Frame1", "Frame2"}) {
            const QWidget *frame = gif.findChild<QWidget *>(QString::fromLatin1(name));
            ASSERT_NE(frame, nullptr);
            // The right margin may be no wider than the left one, and the frame may not run past
            // the window. With x at 8 in a window of 300, the frame must be 284 to 292 wide.
            EXPECT_GE(frame->x() + frame->width() + frame->x(), gif.width()) << name;
            EXPECT_LE(frame->x() + frame->width(), gif.width()) << name;
        }
    }
}
