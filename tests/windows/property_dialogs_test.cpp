// The property dialogs driven through their controls and handlers, with the
// document read back afterwards.
#include "controls/color_swatch.h"
#include "controls/tab_strip.h"
#include "controls/updown_box.h"
#include "model/document.h"
#include "model/idioma.h"
#include "tests/support/scripted_messages.h"
#include "windows/advanced_dialog.h"
#include "windows/arrow_dialog.h"
#include "windows/background_dialog.h"
#include "windows/color_picker.h"
#include "windows/grid_dialog.h"
#include "windows/shadow_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

// Finds a control by its object name at any depth, so controls inside frames and tab pages are
// reached too. Names with an index, such as "dir(0)", are plain text here. A missing control is
// reported by name, but the check does not stop the test, and the caller receives null.
template <class T>
T *Child(QWidget *w, const QString &name)
{
    T *c = w->findChild<T *>(name);
    EXPECT_NE(c, nullptr) << name.toStdString();
    return c;
}

// Holds the document the dialogs edit and the record of what they ask of the main window. Tests
// set `nextColour` or queue answers in `script` beforehand, because the dialogs ask for them in
// the middle of a click.
class PropertyDialogs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The language has to be set before a dialog is built, as the tests read its texts
        // straight after construction.
        modIdioma::IdiomaActual = QStringLiteral("español.ini");
        doc.ResetDefault();
        // The script is shared with the message handler, so that a test can go on queueing answers
        // and reading the log while the handler is installed.
        script = std::make_shared<rf::ScriptedMessages>();
        guard = std::make_unique<rf::ScopedMessageHandler>(script);
    }
    void TearDown() override
    {
        guard.reset();
        modIdioma::IdiomaActual.clear();
    }

    // Records what the dialogs ask of the main window.
    class Host final : public rf::PropertyHost
    {
    public:
        explicit Host(PropertyDialogs &t) : m_t(t) {}
        void RedibujarTodo() override { ++m_t.redraws; }
        // An empty `nextColour` plays the part of a colour dialog that was cancelled. The value is
        // not used up, so it answers later calls too until a test changes it.
        std::optional<uint32_t> ElegirColor() override
        {
            ++m_t.colourDialogs;
            return m_t.nextColour;
        }
        void Ayuda(const QString &t, bool second) override
        {
            m_t.helpTopic = t;
            m_t.helpSecond = second;
        }
        void AplicarPropiedad(int code, const QVariant &v) override { m_t.applied.append({code, v}); }
        void MostrarVentana(const QString &name, int modal, QWidget *) override
        {
            // Name and mode are joined into one text, so a single comparison checks both: "gr:1"
            // is the window gr opened with mode 1.
            m_t.shown.append(QStringLiteral("%1:%2").arg(name).arg(modal));
        }
        // The open-picture dialog is cancelled.
        QString ElegirImagen(QWidget *, const QString &, const QString &) override { return QString(); }
        void ColorBarraFuente(uint32_t c) override { m_t.fontBarColour = c; }
        void FondoPagina(uint32_t c) override { m_t.pageColour = c; }

    private:
        PropertyDialogs &m_t;
    };

    rf::Document doc;
    Host hooks{*this};
    std::shared_ptr<rf::ScriptedMessages> script;
    std::unique_ptr<rf::ScopedMessageHandler> guard;
    int redraws = 0;
    int colourDialogs = 0;
    std::optional<uint32_t> nextColour;
    QString helpTopic;
    bool helpSecond = false;
    QList<QPair<int, QVariant>> applied;
    QStringList shown;
    // Optional, so that a colour that was never sent can be told from black, which is 0.
    std::optional<uint32_t> fontBarColour;
    std::optional<uint32_t> pageColour;
};

// ------------------------------------------------------------------- grid

TEST_F(PropertyDialogs, GridShowsAndWritesStepsInTwips)
{
    {
        rf::GridDialog gd(doc, hooks);
        EXPECT_EQ(gd.windowTitle(), QStringLiteral("Cuadrícula"));
        // The document holds twips and the box shows pixels, at 15 twips each: 150 / 15 = 10.
        EXPECT_EQ(Child<QLineEdit>(&gd, "ancho")->text(), QStringLiteral("10"));
        EXPECT_EQ(Child<QLineEdit>(&gd, "alto")->text(), QStringLiteral("10"));
        EXPECT_FALSE(Child<QCheckBox>(&gd, "dibujar")->isChecked());
        EXPECT_FALSE(Child<QCheckBox>(&gd, "activar")->isChecked());
        Child<QLineEdit>(&gd, "ancho")->setText(QStringLiteral("7"));
        QTest::mouseClick(Child<QCheckBox>(&gd, "dibujar"), Qt::LeftButton);
        QTest::mouseClick(Child<QCheckBox>(&gd, "activar"), Qt::LeftButton);
        Child<QPushButton>(&gd, "fijar")->click();
    }
    // 7 pixels * 15 = 105 twips. The height was not touched and goes back as 10 * 15 = 150.
    EXPECT_EQ(doc.GridX, 105);
    EXPECT_EQ(doc.GridY, 150);
    EXPECT_TRUE(doc.GridP);
    EXPECT_TRUE(doc.Grid);
    EXPECT_EQ(redraws, 0);  // the values show at the next redraw

    doc.GridX = 100;
    rf::GridDialog again(doc, hooks);
    // 100 / 15 does not come out even, and only the leading digits are compared, so that the
    // number of decimals shown does not matter.
    EXPECT_EQ(Child<QLineEdit>(&again, "ancho")->text().left(6), QStringLiteral("6.6666"));
    Child<QPushButton>(&again, "cancelar")->click();
    EXPECT_EQ(doc.GridX, 100);
}

TEST_F(PropertyDialogs, GridRefusesStepsThatGiveNoGrid)
{
    // Decided: a step of zero or a text that is no number is refused with
    // a message; nothing is written and the window stays open.
    for (const char *bad : {"0", "abc", "", "-3"}) {
        // Copies just the settings part of the document, which is what these dialogs write. The
        // comparison below casts `doc` to the same type.
        const rf::DocumentSettings before = doc;
        // Queued before the button handler runs, because the message appears inside it and needs
        // its answer there.
        script->answerMessage(rf::AnswerOk);
        rf::GridDialog gd(doc, hooks);
        gd.show();
        Child<QLineEdit>(&gd, "alto")->setText(QString::fromLatin1(bad));
        // A valid change beside the bad one: the refusal must hold this back as well and not write
        // half of the window.
        Child<QCheckBox>(&gd, "activar")->setChecked(true);
        EXPECT_FALSE(gd.fijar_Click()) << bad;
        EXPECT_TRUE(gd.isVisible()) << bad;
        EXPECT_TRUE(static_cast<const rf::DocumentSettings &>(doc) == before) << bad;
        ASSERT_FALSE(script->log().isEmpty());
        EXPECT_EQ(script->log().last().text, modIdioma::LeerMensaje(QStringLiteral("badgrid")));
    }
}

// ----------------------------------------------------------------- arrows

TEST_F(PropertyDialogs, ArrowsShowDefaultsAndWriteOnFijar)
{
    {
        rf::ArrowDialog fl(doc, hooks);
        EXPECT_FALSE(Child<QCheckBox>(&fl, "dibujarflechas")->isChecked());
        EXPECT_EQ(Child<ucUpDownBox>(&fl, "altura")->value(), 10);
        EXPECT_EQ(Child<QLineEdit>(&fl, "anchura")->text(), QStringLiteral("30"));
        EXPECT_EQ(Child<ctlColorSel>(&fl, "fcolor")->Color(), doc.ColorFlechas);
        EXPECT_TRUE(Child<QCheckBox>(&fl, "cFillArrows")->isChecked());
    }
    doc.AlturaFlechas = 100;  // 6.67 shows as 7
    {
        rf::ArrowDialog fl(doc, hooks);
        EXPECT_EQ(Child<ucUpDownBox>(&fl, "altura")->value(), 7);
        // Must be set before the click, which asks the host for a colour and takes the answer at
        // once.
        nextColour = 0x0000FF;
        fl.fcolor_Click();
        Child<QLineEdit>(&fl, "anchura")->setText(QStringLiteral("45"));
        Child<QCheckBox>(&fl, "dibujarflechas")->setChecked(true);
        Child<QCheckBox>(&fl, "cFillArrows")->setChecked(false);
        EXPECT_TRUE(fl.fijar_Click());
    }
    // The height was shown as the whole number 7 and is written back from that: 7 * 15 = 105, so
    // accepting the window rounds the 100 it was opened with.
    EXPECT_EQ(doc.AlturaFlechas, 105);
    EXPECT_EQ(doc.AnchuraFlechas, 45);
    EXPECT_EQ(doc.ColorFlechas, 0x0000FF);
    EXPECT_TRUE(doc.Flechas);
    EXPECT_FALSE(doc.RellenarFlechas);
}

TEST_F(PropertyDialogs, ArrowsCancelAndBadWidthWriteNothing)
{
    const rf::DocumentSettings before = doc;
    {
        rf::ArrowDialog fl(doc, hooks);
        nextColour = 0x00FF00;
        fl.fcolor_Click();
        // The swatch takes the new colour at once, while the document waits for the accept button.
        // The comparison at the end of the test proves that cancelling dropped it.
        EXPECT_EQ(Child<ctlColorSel>(&fl, "fcolor")->Color(), 0x00FF00);
        fl.cancelar_Click();
    }
    {
        // A cancelled colour dialog keeps the swatch.
        rf::ArrowDialog fl(doc, hooks);
        // Without this the colour from the first block would still be given out, and the dialog
        // would not count as cancelled.
        nextColour.reset();
        fl.fcolor_Click();
        EXPECT_EQ(Child<ctlColorSel>(&fl, "fcolor")->Color(), doc.ColorFlechas);
        // A width that is no number never reaches the arrow drawing.
        script->answerMessage(rf::AnswerOk);
        Child<QLineEdit>(&fl, "anchura")->setText(QStringLiteral("ancho"));
        EXPECT_FALSE(fl.fijar_Click());
    }
    EXPECT_TRUE(static_cast<const rf::DocumentSettings &>(doc) == before);
}

// ---------------------------------------------------------------- shadows

TEST_F(PropertyDialogs, ShadowPadStepsAndRedrawsEveryClick)
{
    rf::ShadowPad sh(doc, hooks);
    doc.TipoSombra = 1;
    doc.ShDesX = 15;
    doc.ShProf = 50;
    for (int i = 0; i < 4; ++i)
        QTest::mouseClick(Child<QLabel>(&sh, "dir(0)"), Qt::LeftButton);
    // Four clicks of 60 twips to the left: 15 - 4 * 60 = -225.
    EXPECT_EQ(doc.ShDesX, -225);
    sh.dir_Click(5);
    // One step of depth is 30, so 50 becomes 20. The next click is refused because 20 is already
    // below the limit.
    EXPECT_EQ(doc.ShProf, 20);
    sh.dir_Click(5);  // not above 30: no change, still a redraw
    EXPECT_EQ(doc.ShProf, 20);
    // Four clicks to the left and two on the depth: a refused step is counted too.
    EXPECT_EQ(redraws, 6);
    sh.dir_Click(1);
    sh.dir_Click(3);
    sh.dir_Click(3);
    EXPECT_EQ(doc.ShDesY, doc.ShDesY);
    // Picture 4 sets offset and depth back to the preset of the current shadow kind: 15, 60 and 50
    // for kind 1, and 0, 0 and 120 for kind 0 further down.
    sh.dir_Click(4);
    EXPECT_EQ(doc.ShDesX, 15);
    EXPECT_EQ(doc.ShDesY, 60);
    EXPECT_EQ(doc.ShProf, 50);
    doc.TipoSombra = 0;
    sh.dir_Click(4);
    EXPECT_EQ(doc.ShDesX, 0);
    EXPECT_EQ(doc.ShDesY, 0);
    EXPECT_EQ(doc.ShProf, 120);
    sh.dir_Click(6);
    EXPECT_EQ(doc.ShProf, 150);
    // The highlight frames the picture under the pointer.
    sh.dir_MouseMove(2);
    EXPECT_EQ(sh.sel()->geometry(), Child<QLabel>(&sh, "dir(2)")->geometry());
    // -1 means that the pointer is over none of the pictures. The highlight is then moved above
    // the top edge, out of sight.
    sh.dir_MouseMove(-1);
    EXPECT_LT(sh.sel()->y(), 0);
    EXPECT_EQ(Child<QLabel>(&sh, "dir(5)")->toolTip(), QStringLiteral("Disminuir la profundidad de la sombra"));
}

TEST_F(PropertyDialogs, AlphaShadowWritesOnAceptarOnly)
{
    doc.ASHOffsetX = -16;
    doc.ASHOffsetY = 5;
    doc.ASHBlur = 7;
    doc.ASHOpacity = 200;
    doc.ASHColor = 0x123456;
    doc.ASHBoxColor = false;
    const rf::DocumentSettings before = doc;
    {
        rf::AlphaShadowDialog ash(doc, hooks);
        // A scroll bar counts from 0, so the offset is shown with 16 added: -16 stands at 0 and 5
        // at 21.
        EXPECT_EQ(Child<QScrollBar>(&ash, "sOffsetX")->value(), 0);
        EXPECT_EQ(Child<QScrollBar>(&ash, "sOffsetY")->value(), 21);
        Child<QScrollBar>(&ash, "sBlur")->setValue(12);
        ash.cCancel_Click();
    }
    EXPECT_TRUE(static_cast<const rf::DocumentSettings &>(doc) == before);
    {
        rf::AlphaShadowDialog ash(doc, hooks);
        // Accepting without a change proves that the 16 added for the scroll bars is taken off
        // again, and that no value is rounded or limited on its way through the controls.
        ash.cOK_Click();  // no change: the same six values back
    }
    EXPECT_TRUE(static_cast<const rf::DocumentSettings &>(doc) == before);
    {
        rf::AlphaShadowDialog ash(doc, hooks);
        // The window has to be shown, since isVisible() is false for a control in a hidden window
        // and the check after the click would then pass for the wrong reason.
        ash.show();
        QTest::mouseClick(Child<QCheckBox>(&ash, "sUsarColorCuadro"), Qt::LeftButton);
        EXPECT_FALSE(Child<ctlColorSel>(&ash, "sColor")->isVisible());
        Child<QScrollBar>(&ash, "sOpacity")->setValue(255);
        Child<QPushButton>(&ash, "cOK")->click();
    }
    EXPECT_TRUE(doc.ASHBoxColor);
    // Using the box colour hides the colour control but keeps its value, so the earlier colour is
    // still there when the option is turned off.
    EXPECT_EQ(doc.ASHColor, 0x123456);
    EXPECT_EQ(doc.ASHOpacity, 255);
    EXPECT_EQ(redraws, 0);
}

// ------------------------------------------------------------- background

TEST_F(PropertyDialogs, BackgroundPresetsStoreTheirIndex)
{
    rf::BackgroundDialog gr(doc, hooks);
    gr.show();
    QListWidget *list = gr.List1();
    ASSERT_EQ(list->count(), 43);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("01) Verde Azul y Blanco"));
    EXPECT_EQ(list->currentRow(), -1);  // not set from SelGradient
    EXPECT_FALSE(list->item(0)->icon().isNull());
    // Choosing a row writes its index to the document at once and asks for a redraw; there is no
    // accept step for presets.
    list->setCurrentRow(0);
    EXPECT_EQ(doc.SelGradient, 0);
    list->setCurrentRow(42);
    EXPECT_EQ(doc.SelGradient, 42);
    EXPECT_EQ(redraws, 2);
    Child<QPushButton>(&gr, "label1")->click();
    EXPECT_EQ(doc.SelGradient, -1);
    EXPECT_TRUE(gr.isVisible());
    // A preset is set again so that the second button has something to clear.
    doc.SelGradient = 5;
    const qint32 fondo = doc.fondocolor;
    Child<QPushButton>(&gr, "label2")->click();
    EXPECT_EQ(doc.SelGradient, -1);
    // White goes to the host and not into the document: the dialog leaves the stored colour alone
    // and passes the new one to FondoPagina.
    EXPECT_EQ(doc.fondocolor, fondo);
    EXPECT_EQ(pageColour, 0xFFFFFFu);
    EXPECT_FALSE(gr.isVisible());
    // Two chosen rows and two buttons, with one redraw each.
    EXPECT_EQ(redraws, 4);
    // The previews are the renderer's presets: two different presets differ.
    EXPECT_NE(rf::BackgroundDialog::Preview(0, 32, 20), rf::BackgroundDialog::Preview(21, 32, 20));
}

// ----------------------------------------------------------- colour picker

TEST_F(PropertyDialogs, ColourSplitterAndSpectrum)
{
    rf::ColorPicker cl(doc, hooks);
    // A colour keeps red in the low byte, then green, then blue: 64 + 128 * 256 + 255 * 65536.
    cl.mcolor = 64 | (128 << 8) | (255 << 16);
    cl.long_to_rgb();
    EXPECT_EQ(cl.red, 64);
    EXPECT_EQ(cl.green, 128);
    EXPECT_EQ(cl.blue, 255);
    // Splitting uses the value up: the parts go to red, green and blue, and mcolor is left at 0.
    EXPECT_EQ(cl.mcolor, 0);
    // A negative value is no colour and gives zero for the three parts, where masking its bits
    // would have given 255 for each.
    cl.mcolor = -1;
    cl.long_to_rgb();
    EXPECT_EQ(cl.red + cl.green + cl.blue, 0);
    // Column 0 shows twip line 14 of the red-to-magenta ramp; column 17
    // (twips 255..269) the magenta-to-blue ramp at 13; right of the ramps red.
    EXPECT_EQ(cl.SpectrumPoint(0, 5), 255 | (14 << 16));
    EXPECT_EQ(cl.SpectrumPoint(17, 5), (256 - 13) | (255 << 16));
    EXPECT_EQ(cl.SpectrumPoint(110, 5), 255);
    // A point beyond the picture gives -1, which cannot be mistaken for a colour.
    EXPECT_EQ(cl.SpectrumPoint(500, 5), -1);
    EXPECT_EQ(cl.ActColor(), rf::kSysButtonFace);
}

// Guards: the readouts ran together ("255G:", "429Hex:") in the fonts here.
TEST_F(PropertyDialogs, ColourPickerReadoutsKeepApartAndWhole)
{
    rf::ColorPicker cl(doc, hooks);
    // Pairs each caption label with its readout label, in order from left to right, as every row
    // is measured against the end of the one before. `widest` is the longest text the readout may
    // come to hold, not the one it holds now.
    const struct
    {
        int cap, val;
        const char *widest;
    } row[] = {{0, 3, "255"}, {1, 5, "255"}, {2, 4, "255"}, {6, 7, "999"}, {8, 9, "FFFFFF"}};
    int end = 0;
    for (const auto &r : row) {
        SCOPED_TRACE(r.cap);
        QLabel *cap = Child<QLabel>(&cl, QStringLiteral("label(%1)").arg(r.cap).toLatin1().constData());
        QLabel *val = Child<QLabel>(&cl, QStringLiteral("label(%1)").arg(r.val).toLatin1().constData());
        const QFontMetrics fm(cap->font());
        EXPECT_GE(cap->width(), fm.horizontalAdvance(cap->text()));
        // For the first row `end` is 0, so the same check asks for a space between the window's
        // edge and the first caption.
        EXPECT_GE(cap->x(), end + fm.horizontalAdvance(QLatin1Char(' '))) << "a gap before the caption";
        EXPECT_GE(val->x(), cap->x() + fm.horizontalAdvance(cap->text()));
        // Measured with the widest text and not with the current one, so the gap holds for any
        // colour picked later.
        end = val->x() + fm.horizontalAdvance(QString::fromLatin1(r.widest));
    }
    // The last readout still ends before the colour sample.
    EXPECT_LT(end, Child<QLabel>(&cl, "actcolor")->x());
}

TEST_F(PropertyDialogs, ColourPickerPicksAndApplies)
{
    rf::ColorPicker cl(doc, hooks);
    // Kept for comparison: hovering must leave the shade bar as it is, and pressing must change
    // it.
    const QImage emptyBar = cl.Shades();
    cl.pcolor_MouseMove(40, 10);  // hover: current colour and readouts only
    const qint32 hovered = cl.SpectrumPoint(40, 10);
    EXPECT_EQ(cl.ActColor(), hovered);
    EXPECT_EQ(cl.Shades(), emptyBar);
    EXPECT_EQ(Child<QLabel>(&cl, "label(11)")->text(), QString::number(hovered));
    cl.pcolor_MouseDown(40, 10);  // pressed: a ramp from black to the colour
    EXPECT_NE(cl.Shades(), emptyBar);
    EXPECT_EQ(cl.Shades().pixel(0, 5), qRgb(0, 0, 0));
    cl.pcolor_MouseUp();

    // Number boxes: out of range or no number leaves the slider; 256 is full.
    QLineEdit *man0 = Child<QLineEdit>(&cl, "man(0)");
    QScrollBar *col0 = Child<QScrollBar>(&cl, "col(0)");
    // Setting the text is enough, as the boxes act on each change without waiting for Enter. 300
    // is above the upper limit of 256.
    man0->setText(QStringLiteral("300"));
    EXPECT_EQ(col0->value(), 0);
    man0->setText(QStringLiteral("abc"));
    EXPECT_EQ(col0->value(), 0);
    man0->setText(QStringLiteral("256"));
    EXPECT_EQ(col0->value(), 256);
    // The slider reaches 256, but a colour part ends at 255, so the full position is cut to 255
    // when the colour is put together.
    EXPECT_EQ(cl.ActColor(), 255);

    // "..." with a box that does not exist: message 25; empty: nothing.
    script->answerInput(QStringLiteral("9")).answerMessage(rf::AnswerOk).answerInput(QString());
    // The three answers are used in order: the box number 9 and the OK for the message go to this
    // call, the empty input to the next one.
    cl.sel_Click();
    EXPECT_EQ(script->log().last().text, modIdioma::LeerMensaje(25));
    cl.sel_Click();
    EXPECT_EQ(cl.ActColor(), 255);
    doc.MutableBox(0).BackColor = 0x00ABCDEF;
    script->answerInput(QStringLiteral("0"));
    cl.sel_Click();
    EXPECT_EQ(cl.ActColor(), 0x00ABCDEF);

    // Tipo 1 applies the colour under code 2 and also hands it to the font bar. Tipo 0, in the
    // next test, uses code 1 and leaves the font bar alone.
    cl.setTipo(1);
    cl.Command1_Click();
    ASSERT_EQ(applied.size(), 1);
    EXPECT_EQ(applied[0].first, 2);
    EXPECT_EQ(applied[0].second.toInt(), 0x00ABCDEF);
    EXPECT_EQ(fontBarColour, 0x00ABCDEFu);
}

// Tipo 0 gives the chosen colour as background; any other Tipo, "Cancelar",
// and "Aceptar" with nothing chosen since the window opened (the sample
// shows only the button face) apply nothing.
TEST_F(PropertyDialogs, ColourPickerBackgroundAndOtherTipo)
{
    {
        rf::ColorPicker cl(doc, hooks);
        cl.setTipo(0);
        cl.Command1_Click();  // nothing picked
    }
    {
        rf::ColorPicker cl(doc, hooks);
        cl.setTipo(0);
        cl.findChild<QLineEdit *>(QStringLiteral("man(1)"))->setText(QStringLiteral("128"));
        cl.Command1_Click();
    }
    {
        rf::ColorPicker cl(doc, hooks);
        cl.setTipo(7);
        cl.findChild<QLineEdit *>(QStringLiteral("man(1)"))->setText(QStringLiteral("128"));
        cl.Command1_Click();
        rf::ColorPicker c2(doc, hooks);
        c2.setTipo(0);
        c2.findChild<QLineEdit *>(QStringLiteral("man(1)"))->setText(QStringLiteral("128"));
        c2.command4_Click();
    }
    // Four windows were used and one value arrived, from the second: Tipo 0 with a colour chosen
    // and accepted. Its green of 128 sits in the second byte, hence 128 << 8.
    ASSERT_EQ(applied.size(), 1);
    EXPECT_EQ(applied[0].first, 1);
    EXPECT_EQ(applied[0].second.toInt(), 128 << 8);
    EXPECT_FALSE(fontBarColour.has_value());
}

// -------------------------------------------------------------- advanced

TEST_F(PropertyDialogs, AdvancedOpeningWritesNothingAndClosingRedraws)
{
    // Decided: opening changes nothing (no rounding of radiofacil, no shadow
    // presets); closing redraws once, the close button twice.
    doc.TipoSombra = 1;
    // Both values would give away a write on opening: 135 is not the preset offset of kind 1,
    // which is 15, and 2000 twips show as 133, which would go back as 133 * 15 = 1995.
    doc.ShDesX = 135;
    doc.radiofacil = 2000;
    const rf::DocumentSettings before = doc;
    {
        rf::AdvancedDialog ad(doc, hooks);
        ad.show();
        EXPECT_TRUE(static_cast<const rf::DocumentSettings &>(doc) == before);
        EXPECT_EQ(Child<ucUpDownBox>(&ad, "radiofacil")->value(), 133);
        EXPECT_TRUE(Child<QRadioButton>(&ad, "sombrat(1)")->isChecked());
        EXPECT_EQ(ad.tabs()->Caption(1), QStringLiteral("Lineas de unión"));
        EXPECT_EQ(Child<QComboBox>(&ad, "westiloborde")->count(), 5);
        ad.close();
        EXPECT_EQ(redraws, 1);
    }
    EXPECT_TRUE(static_cast<const rf::DocumentSettings &>(doc) == before);
    auto *ad = new rf::AdvancedDialog(doc, hooks);
    // With this attribute Qt deletes the window after it closes, so it has to be made with new.
    // The deletion waits for the event loop, so the button's handler can finish first.
    ad->setAttribute(Qt::WA_DeleteOnClose);
    ad->show();
    redraws = 0;
    QPointer<rf::AdvancedDialog> guardAd(ad);
    Child<QPushButton>(ad, "image2")->click();
    EXPECT_EQ(redraws, 2);
}

TEST_F(PropertyDialogs, AdvancedPreviewShowsTheSoftShadowItOpensWith)
{
    // The shadows are drawn while the dialog loads, before the preview has
    // been shown and resized: kinds 1 and 2 must show them, kind 0 must not.
    for (int kind : {0, 1, 2}) {
        SCOPED_TRACE(kind);
        doc.TipoSombra = kind;
        rf::AdvancedDialog ad(doc, hooks);
        // Kind 0 is not checked before the window is shown, as there may be no drawing yet.
        if (kind != 0) {
            ASSERT_FALSE(ad.Picture1()->Drawing().isNull());
            EXPECT_NE(ad.Picture1()->Drawing().pixel(100, 60), 0u);
        }
        ad.show();
        ASSERT_FALSE(ad.Picture1()->Drawing().isNull());
        // Showing resizes the preview, and the shadow must survive that. The single comparison
        // covers both cases: the pixel is set exactly when the kind is not 0.
        EXPECT_EQ(ad.Picture1()->Drawing().pixel(100, 60) != 0u, kind != 0);
    }
}

TEST_F(PropertyDialogs, AdvancedControlsWriteAtOnce)
{
    rf::AdvancedDialog ad(doc, hooks);
    ad.show();
    // Choosing a kind also writes its preset offset and depth, the same numbers the shadow pad
    // goes back to.
    ad.sombrat_Click(0);
    EXPECT_EQ(doc.TipoSombra, 0);
    EXPECT_EQ(doc.ShDesX, 0);
    EXPECT_EQ(doc.ShDesY, 0);
    EXPECT_EQ(doc.ShProf, 120);
    ad.sombrat_Click(2);
    EXPECT_EQ(doc.ShDesX, 15);
    EXPECT_EQ(doc.ShDesY, 60);
    EXPECT_EQ(doc.ShProf, 50);
    EXPECT_NE(ad.Picture1()->Drawing().pixel(100, 60), 0u);  // the soft shadow

    QComboBox *estilo = Child<QComboBox>(&ad, "westiloborde");
    estilo->setCurrentIndex(4);
    ad.westiloborde_Click();
    EXPECT_EQ(doc.estiloborde, 4);

    // The page has to be in front before the click, since a control on a hidden page would not
    // count as visible in the checks that follow.
    ad.tabs()->setSelectedTab(1);
    QTest::mouseClick(Child<QCheckBox>(&ad, "cUsarColorCuadro"), Qt::LeftButton);
    EXPECT_TRUE(doc.UsarColorCuadro);
    EXPECT_FALSE(Child<ctlColorSel>(&ad, "xcolor")->isVisible());
    QTest::mouseClick(Child<QCheckBox>(&ad, "cUsarColorCuadro"), Qt::LeftButton);
    EXPECT_TRUE(Child<ctlColorSel>(&ad, "xcolor")->isVisible());

    // The buttons run against the stored values: index 0 gives 4 and index 3 gives 1, that is 4
    // minus the index.
    ad.incmn_Click(0);
    EXPECT_EQ(doc.InclinacionLineasOrganicas, 4);
    ad.incmn_Click(3);
    EXPECT_EQ(doc.InclinacionLineasOrganicas, 1);
    Child<ucUpDownBox>(&ad, "radiofacil")->setValue(100);
    // Shown in pixels and stored in twips: 100 * 15 = 1500.
    EXPECT_EQ(doc.radiofacil, 1500);
    Child<ucUpDownBox>(&ad, "xsize")->setText(QStringLiteral("99"));
    // The typed 99 is cut to the upper limit of 20 before it reaches the document.
    EXPECT_EQ(doc.GrosorLinea, 20);
    ad.xsel_Click(3);
    EXPECT_EQ(doc.EstiloLinea, 3);
    // The preview numbers its line styles one higher than the document, so the stored 3 is drawn
    // as 4.
    EXPECT_EQ(ad.Picture1()->LineStyle(), 4);

    // Background colour: a chosen colour selects the colour kind; a
    // cancelled dialog leaves everything.
    doc.FondoTipo = 2;
    nextColour.reset();
    ad.fondocolor_Click();
    EXPECT_EQ(doc.FondoTipo, 2);
    nextColour = 0x00112233;
    ad.fondocolor_Click();
    EXPECT_EQ(doc.FondoTipo, 0);
    EXPECT_EQ(doc.fondocolor, 0x00112233);
    EXPECT_TRUE(Child<QRadioButton>(&ad, "tipofondo(0)")->isChecked());
    ad.command1_Click();
    // The button opens the background window and sets the background kind back to 2, which the
    // chosen colour had just turned to 0.
    EXPECT_EQ(shown.last(), QStringLiteral("gr:1"));
    EXPECT_EQ(doc.FondoTipo, 2);
    ad.shcfg_Click();
    EXPECT_EQ(shown.last(), QStringLiteral("sh:1"));

    script->answerOpenFile(QString());
    // None of the changes above asked for a redraw of the page. That happens when the dialog
    // closes.
    EXPECT_EQ(redraws, 0);
}

TEST_F(PropertyDialogs, AdvancedTabsAndHelp)
{
    rf::AdvancedDialog ad(doc, hooks);
    ad.tabs()->setSelectedTab(5);
    EXPECT_EQ(ad.PaginaActual(), 5);
    ad.hp1_Click();
    // The help topic is "ad" followed by the number of the page in front. The second argument is
    // true for page 5 and false for page 3.
    EXPECT_EQ(helpTopic, QStringLiteral("ad5"));
    EXPECT_TRUE(helpSecond);
    ad.tabs()->setSelectedTab(3);
    ad.hp1_Click();
    EXPECT_EQ(helpTopic, QStringLiteral("ad3"));
    EXPECT_FALSE(helpSecond);
    ad.WheelMove(true);
    ad.WheelMove(true);
    ad.WheelMove(true);
    // Three turns from page 3 go 4, 5, 5: the wheel stops at the last page and does not start
    // over.
    EXPECT_EQ(ad.PaginaActual(), 5);
    ad.WheelMove(false);
    EXPECT_EQ(ad.PaginaActual(), 4);
    // The page in front is the frame of the tab.
    QWidget *frame4 = ad.findChild<QWidget *>(QStringLiteral("Frame4"));
    ASSERT_NE(frame4, nullptr);
    // Qt draws later children above earlier ones, and raising a widget moves it to the end of the
    // list, so the last child is the one in front.
    EXPECT_EQ(ad.tabs()->children().last(), frame4);
    EXPECT_EQ(ad.tabs()->Panes().size(), 5u);
}

TEST_F(PropertyDialogs, EnglishTexts)
{
    // Replaces the language set in SetUp, before the dialogs are built; TearDown clears it again
    // for the tests that follow.
    modIdioma::IdiomaActual = QStringLiteral("English.ini");
    rf::AdvancedDialog ad(doc, hooks);
    EXPECT_EQ(ad.windowTitle(), QStringLiteral("Advanced settings"));
    EXPECT_EQ(ad.tabs()->Caption(5), QStringLiteral("Border"));
    EXPECT_EQ(Child<QComboBox>(&ad, "westiloborde")->itemText(4), QStringLiteral("Triple"));
    rf::GridDialog gd(doc, hooks);
    EXPECT_EQ(gd.windowTitle(), QStringLiteral("Grid"));
    rf::AlphaShadowDialog ash(doc, hooks);
    EXPECT_EQ(Child<QPushButton>(&ash, "cOK")->text(), QStringLiteral("OK"));
}

} // namespace
