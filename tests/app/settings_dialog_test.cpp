// The settings window `st` as the program shows it: filled from the
// settings file, written back in its order, and what "Guardar" does to the
// main window.
#include "form_fixture.h"

#include "app/page_widget.h"
#include "app/ventanas.h"
#include "controls/combo_trackbar.h"
#include "controls/tab_strip.h"
#include "controls/updown_box.h"
#include "model/idioma.h"
#include "model/settings.h"
#include "windows/settings_dialog.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

namespace {

// These tests drive the settings window over a started main window and compare three places that
// must agree: the controls, the settings file and the state of the main window. A test usually
// writes stored texts with SetIni, opens the window so that it reads them, works its controls, and
// after guardar_Click reads the file or the main window back. The file has to be prepared before
// Open, because the controls are filled when the window is made. Both windows belong to the
// fixture, which takes the settings window down before the main window whose host loaded it.
class Settings : public FormFixture
{
protected:
    // The main window starts before the test body runs, so what a test writes with SetIni comes
    // after the start-up and is met by the settings window when it opens.
    void SetUp() override
    {
        FormFixture::SetUp();
        f = Started();
    }
    void TearDown() override
    {
        // Once the window has closed and destroyed itself the QPointer is null, and deleting null
        // does nothing; this line matters for tests that end with the window still open. It comes
        // before f.reset() so that the dialog never outlives the main window.
        delete st.data();
        f.reset();
        FormFixture::TearDown();
    }

    // The window as the menu makes it, shown without waiting.
    rf::SettingsDialog *Open()
    {
        // The cast gives null when the loaded window is missing or of another type, which the
        // callers catch with ASSERT_TRUE(Open()). show() returns at once, so the test can go on
        // working the controls without an event loop of its own.
        st = qobject_cast<rf::SettingsDialog *>(rf::Ventanas::Load(f->windowHost(), QStringLiteral("st")));
        if (st)
            st->show();
        return st;
    }
    // Needs an open window. findChild matches both the object name and the type T and gives null
    // when either is wrong, and callers use the result directly, so a control renamed in the
    // dialog has to be renamed here too.
    template <class T> T *Child(const char *name) const
    {
        return st->findChild<T *>(QString::fromLatin1(name));
    }
    QLineEdit *Ancho() const { return Child<QLineEdit>("lanchura"); }
    QLineEdit *Alto() const { return Child<QLineEdit>("laltura"); }
    QImage Picture(const char *name) const { return Child<QLabel>(name)->pixmap().toImage(); }
    // Which page picture `pagestyle` shows: 0 upright, 1 wide, -1 neither.
    int Orientation() const
    {
        // QImage equality compares the contents, so the label's picture is recognised by its
        // pixels. The upright one is tried first: if both were the same picture, the answer would
        // be 0 for any size.
        const QImage shown = Picture("pagestyle");
        if (shown == Picture("pgs(0)"))
            return 0;
        if (shown == Picture("pgs(1)"))
            return 1;
        return -1;
    }
    QString Stored(const char *section, const char *key) const
    {
        // The fallback text marks a key without a value. A key written with an empty value reads
        // as "<absent>" too, so telling an empty key from a missing one takes the key list or
        // IniBytes.
        return rf::IniFile::read(SettingsFilePath(), QString::fromLatin1(section), QString::fromLatin1(key),
                                 QStringLiteral("<absent>"));
    }
    QByteArray IniBytes() const
    {
        QFile file(SettingsFilePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Runs `step` on the settings window once the menu has shown it.
    void WhenShown(std::function<void(rf::SettingsDialog *)> step)
    {
        // The timer is on the heap because it must outlive this call: it ticks later, inside the
        // event loop that the modal window runs. Call this before triggering the menu item, since
        // the trigger returns only when the window has closed.
        auto *timer = new QTimer;
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, [timer, step] {
            auto *w = qobject_cast<rf::SettingsDialog *>(rf::Ventanas::Find(QStringLiteral("st")));
            // The window can be loaded before it is on screen, so ticks are let pass until it is
            // visible.
            if (w && w->isVisible()) {
                // Stopped before the step runs, so that events handled during the step cannot
                // start it a second time. deleteLater is used because the timer is still emitting
                // its signal here.
                timer->stop();
                timer->deleteLater();
                step(w);
            }
        });
        timer->start();
    }
    // Dark pixels of the page picture in column x, rows 0..rows-1.
    int DarkInColumn(int x, int rows) const
    {
        // The scan stops at the bottom of the picture when it has fewer rows than asked for. The
        // column is not checked, so the caller must pass an x inside the picture's width.
        const QImage &img = f->cont()->Image();
        int n = 0;
        for (int y = 0; y < rows && y < img.height(); ++y)
            if (qGray(img.pixel(x, y)) < 128)
                ++n;
        return n;
    }

    std::unique_ptr<Form1> f;
    // Becomes null by itself when the dialog is destroyed, which is how the tests see that closing
    // or saving really got rid of the window.
    QPointer<rf::SettingsDialog> st;
};

TEST_F(Settings, F12OpensItModallyAndCancelWritesAndRedrawsNothing)
{
    // Guards: the menu item left disabled, a non-modal window, or Cancel
    // that still writes keys or redraws.
    QAction *item = f->MenuItem(QStringLiteral("mConfiguraciones"));
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isEnabled());
    EXPECT_EQ(item->shortcut().toString(), QStringLiteral("F12"));
    // Stored as 1 so that unticking the box below is a real change, one that Cancel has to drop.
    // The bytes are taken after this write, so it does not count as a difference.
    SetIni("misc", "magnetic", QStringLiteral("1"));
    const QByteArray before = IniBytes();
    const int undo = f->get_NivelUndo();
    // Both start as false, so the test also fails if the step never ran. The lambda holds them by
    // reference, which is sound because trigger() does not return until the modal window is gone.
    bool modal = false, translated = false;
    WhenShown([&](rf::SettingsDialog *w) {
        modal = w->isModal();
        translated = w->windowTitle() == modIdioma::LeerTexto(QStringLiteral("1"));  // section "st" current
        w->findChild<QCheckBox *>(QStringLiteral("stval(4)"))->setChecked(false);
        w->findChild<QPushButton *>(QStringLiteral("cancelar"))->click();
    });
    item->trigger();
    EXPECT_TRUE(modal);
    EXPECT_TRUE(translated);
    EXPECT_FALSE(rf::Ventanas::IsLoaded(QStringLiteral("st")));  // never stays loaded
    EXPECT_EQ(IniBytes(), before);
    // A redraw of the page records an undo level, so an unchanged level means that nothing was
    // redrawn.
    EXPECT_EQ(f->get_NivelUndo(), undo);
}

TEST_F(Settings, ClosingTheWindowWritesNothingEither)
{
    const QByteArray before = IniBytes();
    ASSERT_TRUE(Open());
    // An unsaved change, so that a close which saved would alter the bytes of the file.
    Child<QCheckBox>("cUseGDIP")->setChecked(true);
    st->close();
    // The window is destroyed while events are processed, so the pointer is looked at only
    // afterwards.
    QApplication::processEvents();
    EXPECT_TRUE(st.isNull());
    EXPECT_EQ(IniBytes(), before);
}

TEST_F(Settings, PresetsSwapAndThePagePicture)
{
    ASSERT_TRUE(Open());
    // The two pictures differ, else every orientation check below passes.
    ASSERT_NE(Picture("pgs(0)"), Picture("pgs(1)"));
    EXPECT_FALSE(Child<QLabel>("pgs(0)")->isVisible());
    struct Step
    {
        const char *what;
        std::function<void()> act;
        const char *width, *height;
        int orientation;
    };
    // The rows run in order on one window, each starting from the sizes the row before left. The
    // swap needs A4's 794 and 1123; "equal sizes" keeps the 800 wide of the third preset and types
    // 800 as the height. Wide means strictly wider than high: 800 by 800 counts as upright, and
    // 801 by 800 turns the picture.
    const Step steps[] = {
        {"A4", [&] { st->preset_Click(0); }, "794", "1123", 0},
        {"swap after A4", [&] { st->switch_Click(); }, "1123", "794", 1},
        {"A3", [&] { st->preset_Click(1); }, "1123", "1587", 0},
        {"800 x 600", [&] { st->preset_Click(2); }, "800", "600", 1},
        {"equal sizes", [&] { Alto()->setText(QStringLiteral("800")); }, "800", "800", 0},
        {"typed wider", [&] { Ancho()->setText(QStringLiteral("801")); }, "801", "800", 1},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        EXPECT_EQ(Ancho()->text(), QString::fromLatin1(s.width));
        EXPECT_EQ(Alto()->text(), QString::fromLatin1(s.height));
        EXPECT_EQ(Orientation(), s.orientation);
    }
    // The presets and the swap are buttons of the page too.
    Child<QPushButton>("preset(0)")->click();
    // The sizes were 801 by 800 before the two clicks, so 1123 by 794 can only come from A4
    // followed by the swap.
    Child<QPushButton>("switch")->click();
    EXPECT_EQ(Ancho()->text(), QStringLiteral("1123"));
    EXPECT_EQ(Alto()->text(), QStringLiteral("794"));
    EXPECT_TRUE(m_messages->log().isEmpty());
}

TEST_F(Settings, AWidthOrHeightThatIsNoNumberIsToldAndBecomesZero)
{
    ASSERT_TRUE(Open());
    // Starts from 800 by 600, a wide page, so that the change to upright is seen when the emptied
    // width counts as 0 against 600.
    st->preset_Click(2);
    Ancho()->setText(QString());  // retyping: empty is accepted quietly
    EXPECT_TRUE(m_messages->log().isEmpty());
    EXPECT_EQ(Orientation(), 0);  // reads as 0 wide
    // The keys arrive one at a time: "1" and "12" are numbers and pass quietly, and only the "a"
    // makes the text invalid. Hence one message, after which the field holds 0.
    QTest::keyClicks(Ancho(), QStringLiteral("12a"));
    ASSERT_EQ(m_messages->log().size(), 1);
    const auto &m = m_messages->log().front();
    EXPECT_EQ(m.text, QStringLiteral("El valor introducido no es un número válido."));
    // The mask leaves the other bits of the style out of the comparison.
    EXPECT_EQ(m.style & 0x70, int(rf::MsgCritical));
    EXPECT_EQ(m.title, modIdioma::LeerMensaje(QStringLiteral("c6")));
    EXPECT_EQ(Ancho()->text(), QStringLiteral("0"));
    EXPECT_EQ(Orientation(), 0);
}

TEST_F(Settings, AStoredSizeThatIsNoNumberIsToldWhenTheWindowOpens)
{
    SetIni("paperlimits", "paperwidth", QStringLiteral("ancho"));
    SetIni("paperlimits", "paperheight", QStringLiteral("300"));
    ASSERT_TRUE(Open());
    // One message for two stored sizes: the width is no number and becomes 0, while the valid 300
    // is kept without a word.
    ASSERT_EQ(m_messages->log().size(), 1);
    EXPECT_EQ(Ancho()->text(), QStringLiteral("0"));
    EXPECT_EQ(Alto()->text(), QStringLiteral("300"));
    EXPECT_EQ(Orientation(), 0);
}

TEST_F(Settings, OpeningAndSavingAnEmptyFileWritesEveryKeyInOrder)
{
    // Guards: a key left out, a default other than the one the program
    // reads, or the keys written in another order.
    QFile::remove(SettingsFilePath());
    // The transparency box follows the main window's running value and not the file, so the value
    // is fixed here for the expected "0" below to hold.
    f->set_TransImage(false);
    ASSERT_TRUE(Open());
    st->guardar_Click();
    QApplication::processEvents();
    EXPECT_TRUE(st.isNull());
    const QString ini = SettingsFilePath();
    EXPECT_EQ(rf::IniFile::sections(ini),
              (QStringList{"paperlimits", "misc", "mousewheel", "advanced"}));
    EXPECT_EQ(rf::IniFile::keys(ini, "paperlimits"),
              (QStringList{"drawpaperlimits", "paperheight", "paperwidth"}));
    EXPECT_EQ(rf::IniFile::keys(ini, "misc"),
              (QStringList{"saveallinone", "usewincolorpicker", "recoveraftercrash", "imgtransparent", "magnetic"}));
    EXPECT_EQ(rf::IniFile::keys(ini, "mousewheel"), (QStringList{"direction", "desp"}));
    EXPECT_EQ(rf::IniFile::keys(ini, "advanced"),
              (QStringList{"usemenu", "fontpreview", "textfont", "fontspercol", "usegdip", "openpreview",
                           "realsize", "imagesizefilter", "imagesizefiltermb"}));
    // The two paper sizes are expected as "<absent>" although their keys are listed above, because
    // they are written empty and an empty value reads as the fallback.
    const struct { const char *section, *key, *value; } expected[] = {
        {"paperlimits", "drawpaperlimits", "0"}, {"paperlimits", "paperheight", "<absent>"},
        {"paperlimits", "paperwidth", "<absent>"}, {"misc", "saveallinone", "0"},
        {"misc", "usewincolorpicker", "0"}, {"misc", "recoveraftercrash", "0"},
        {"misc", "imgtransparent", "0"}, {"misc", "magnetic", "0"},
        {"mousewheel", "direction", "0"}, {"mousewheel", "desp", "0"},
        {"advanced", "usemenu", "0"}, {"advanced", "fontpreview", "1"},
        {"advanced", "textfont", "0"}, {"advanced", "fontspercol", "20"},
        {"advanced", "usegdip", "0"}, {"advanced", "openpreview", "1"},
        {"advanced", "realsize", "0"}, {"advanced", "imagesizefilter", "1"},
        // Empty in the file, so the picture loader used 20 MB; now it is 10.
        {"advanced", "imagesizefiltermb", "10"},
    };
    for (const auto &e : expected)
        EXPECT_EQ(Stored(e.section, e.key), QString::fromLatin1(e.value)) << e.section << "/" << e.key;
    // The empty sizes are written as empty values (the key is there).
    EXPECT_TRUE(IniBytes().contains("paperheight=\r\n") || IniBytes().contains("paperheight=\n"));
}

TEST_F(Settings, StoredValuesShowAndComeBackUnchanged)
{
    // Each value differs from what saving an empty file writes, for example 35 fonts per column
    // against 20, so a control that is not filled from the file shows up as a default.
    // imgtransparent is left out because its box shows the running value; for the same reason box
    // 3 is skipped below.
    const struct { const char *section, *key, *value; } stored[] = {
        {"paperlimits", "drawpaperlimits", "1"}, {"paperlimits", "paperheight", "1123"},
        {"paperlimits", "paperwidth", "794"}, {"misc", "saveallinone", "1"},
        {"misc", "usewincolorpicker", "1"}, {"misc", "recoveraftercrash", "1"},
        {"misc", "magnetic", "1"}, {"mousewheel", "direction", "1"}, {"mousewheel", "desp", "240"},
        {"advanced", "usemenu", "2"}, {"advanced", "fontpreview", "0"}, {"advanced", "textfont", "1"},
        {"advanced", "fontspercol", "35"}, {"advanced", "usegdip", "1"}, {"advanced", "openpreview", "0"},
        {"advanced", "realsize", "1"}, {"advanced", "imagesizefilter", "0"},
        {"advanced", "imagesizefiltermb", "150"},
    };
    for (const auto &s : stored)
        SetIni(s.section, s.key, QString::fromLatin1(s.value));
    ASSERT_TRUE(Open());
    EXPECT_TRUE(Child<QCheckBox>("dibujarlimites")->isChecked());
    for (int i : {0, 1, 2, 4})
        EXPECT_TRUE(Child<QCheckBox>(QStringLiteral("stval(%1)").arg(i).toLatin1().constData())->isChecked()) << i;
    EXPECT_FALSE(Child<QCheckBox>("stval(5)")->isChecked());
    EXPECT_EQ(Child<QComboBox>("mwdir")->currentIndex(), 1);
    EXPECT_EQ(Child<ucUpDownBox>("mwdesp")->value(), 240);
    EXPECT_EQ(Child<QComboBox>("cGConfig")->currentIndex(), 2);
    EXPECT_FALSE(Child<QCheckBox>("cFontPreview")->isChecked());
    EXPECT_TRUE(Child<QCheckBox>("cTextFont")->isChecked());
    EXPECT_EQ(Child<ucUpDownBox>("cFontsPerCol")->value(), 35);
    EXPECT_TRUE(Child<QCheckBox>("cUseGDIP")->isChecked());
    EXPECT_FALSE(Child<QCheckBox>("cOpenPreview")->isChecked());
    EXPECT_TRUE(Child<QCheckBox>("cRealSize")->isChecked());
    EXPECT_EQ(Child<ucComboTrackbar>("tMB")->Text(), QStringLiteral("150"));
    EXPECT_EQ(Orientation(), 0);
    st->guardar_Click();
    for (const auto &s : stored)
        EXPECT_EQ(Stored(s.section, s.key), QString::fromLatin1(s.value)) << s.section << "/" << s.key;
}

TEST_F(Settings, ValuesTheListsAndBoxesCannotShow)
{
    // What the dialog shows for stored texts outside its fields: the value
    // the program runs with where it has one, else the default.
    const struct
    {
        // The stored texts, followed by what the controls must show for them. The kinds of field
        // differ: a count of fonts per column that is out of range, 0 or 600, falls back to 20,
        // whereas a step of "2.5" is cut to 2.
        const char *direction, *desp, *usemenu, *fontspercol, *mb, *misc;
        int dirIndex, despValue, menuIndex, perCol;
        // What saving writes for the megabytes. Numbers are brought to the nearest limit, 1 to 5
        // and 5000 to 2000; "x" also ends at 5, but an empty text takes the default 10.
        const char *mbWritten;
        // "1.0" ticks the box as 1 would, while "2", "si" and an empty text leave it clear.
        bool miscChecked;
    } cases[] = {
        // No number: the wheel reads vertical and a step of 0.
        {"x", "x", "x", "x", "x", "si", 0, 0, 2, 20, "5", false},
        // Another number: horizontal; a menu style outside the list: classic.
        {"5", "3", "7", "0", "1", "2", 1, 3, 2, 20, "5", false},
        {"-1", "2.5", "1", "600", "5000", "1.0", 1, 2, 1, 20, "2000", true},
        {"0", "", "", "", "", "", 0, 0, 0, 20, "10", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.direction);
        // All six texts are set anew in each round, because the save that ended the round before
        // has rewritten them.
        SetIni("mousewheel", "direction", QString::fromLatin1(c.direction));
        SetIni("mousewheel", "desp", QString::fromLatin1(c.desp));
        SetIni("advanced", "usemenu", QString::fromLatin1(c.usemenu));
        SetIni("advanced", "fontspercol", QString::fromLatin1(c.fontspercol));
        SetIni("advanced", "imagesizefiltermb", QString::fromLatin1(c.mb));
        SetIni("misc", "saveallinone", QString::fromLatin1(c.misc));
        ASSERT_TRUE(Open());
        EXPECT_EQ(Child<QComboBox>("mwdir")->currentIndex(), c.dirIndex);
        EXPECT_EQ(Child<ucUpDownBox>("mwdesp")->value(), c.despValue);
        EXPECT_EQ(Child<QComboBox>("cGConfig")->currentIndex(), c.menuIndex);
        EXPECT_EQ(Child<ucUpDownBox>("cFontsPerCol")->value(), c.perCol);
        EXPECT_EQ(Child<QCheckBox>("stval(0)")->isChecked(), c.miscChecked);
        st->guardar_Click();
        QApplication::processEvents();
        EXPECT_EQ(Stored("advanced", "imagesizefiltermb"), QString::fromLatin1(c.mbWritten));
        // The list's index is written back and not the stored text, so "5" and "-1" both become
        // "1", and "x" becomes "0".
        EXPECT_EQ(Stored("mousewheel", "direction"), QString::number(c.dirIndex));
    }
}

TEST_F(Settings, TheTransparencyBoxShowsTheRunningValueAndSavesIt)
{
    // A loaded document may have turned the switch on while the file says 0.
    SetIni("misc", "imgtransparent", QStringLiteral("0"));
    f->set_TransImage(true);
    ASSERT_TRUE(Open());
    EXPECT_TRUE(Child<QCheckBox>("stval(3)")->isChecked());
    st->guardar_Click();
    EXPECT_EQ(Stored("misc", "imgtransparent"), QStringLiteral("1"));
    EXPECT_TRUE(f->get_TransImage());
    // And off again, at once in the window.
    ASSERT_TRUE(Open());
    Child<QCheckBox>("stval(3)")->setChecked(false);
    st->guardar_Click();
    EXPECT_EQ(Stored("misc", "imgtransparent"), QStringLiteral("0"));
    EXPECT_FALSE(f->get_TransImage());
}

TEST_F(Settings, GuardarDrawsThePaperLimitsOnTheRedrawnPage)
{
    // Guards: the limits written but not loaded into the window, or loaded
    // without a redraw.
    const int x = 300, rows = 200;
    ASSERT_GT(f->cont()->Image().width(), x);
    // The column must be clear at the start, so that the dark pixels counted after saving can only
    // come from the drawn edge.
    EXPECT_EQ(DarkInColumn(x, rows), 0);
    const int undo = f->get_NivelUndo();
    ASSERT_TRUE(Open());
    Child<QCheckBox>("dibujarlimites")->setChecked(true);
    Ancho()->setText(QString::number(x));
    Alto()->setText(QString::number(rows));
    Child<QPushButton>("guardar")->click();
    EXPECT_TRUE(f->get_dibujarlimites());
    EXPECT_EQ(f->get_AnchoPapel(), QStringLiteral("300"));
    EXPECT_EQ(f->get_AltoPapel(), QStringLiteral("200"));
    // The edge is dotted, so only part of the 200 rows is dark; the bound asks for clearly more
    // than a few stray pixels.
    EXPECT_GT(DarkInColumn(x, rows), 10);  // the dotted right edge
    EXPECT_GT(f->get_NivelUndo(), undo);   // one ordinary redraw
}

TEST_F(Settings, TheWheelTurnsThePagesAndStopsAtTheEnds)
{
    ASSERT_TRUE(Open());
    // Sends one wheel notch, 120 units, straight to the given widget at its middle. A negative
    // delta is a turn towards the user, which moves to the next page. sendEvent returns after the
    // event was handled, so the page can be checked at once.
    auto notch = [&](QWidget *over, bool towardsUser) {
        const QPointF at(over->width() / 2.0, over->height() / 2.0);
        QWheelEvent e(at, over->mapToGlobal(at), QPoint(), QPoint(0, towardsUser ? -120 : 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(over, &e);
    };
    EXPECT_EQ(st->PaginaActual(), 1);
    notch(st, false);  // away from the user on the first page
    EXPECT_EQ(st->PaginaActual(), 1);
    EXPECT_EQ(st->tabs()->SelectedTab(), 1);
    EXPECT_TRUE(Child<QFrame>("limites")->isVisible());
    // The notches go to controls lying on the pages, not to the window itself, and must still turn
    // the page: from 1 to 2, then to 3.
    notch(Ancho(), true);
    notch(Child<QCheckBox>("stval(0)"), true);
    EXPECT_EQ(st->PaginaActual(), 3);
    // Over the direction list the notch turns the page, not the list.
    QComboBox *mwdir = Child<QComboBox>("mwdir");
    // At the first entry, a notch towards the user would move the list to the next one if the list
    // took the event itself.
    mwdir->setCurrentIndex(0);
    notch(mwdir, true);
    EXPECT_EQ(mwdir->currentIndex(), 0);
    EXPECT_EQ(st->PaginaActual(), 4);
    EXPECT_TRUE(Child<QFrame>("visual")->isVisible());
    // The page that was left must be hidden as well as the new one shown.
    EXPECT_FALSE(Child<QFrame>("mousewheel")->isVisible());
    notch(st, true);
    EXPECT_EQ(st->PaginaActual(), 5);
    notch(Child<QCheckBox>("cUseGDIP"), true);  // towards the user on the last page
    EXPECT_EQ(st->PaginaActual(), 5);
    EXPECT_TRUE(Child<QFrame>("fadv")->isVisible());
    notch(st, false);
    EXPECT_EQ(st->PaginaActual(), 4);
    // A click on a tab brings its page.
    st->tabs()->setSelectedTab(2);
    EXPECT_EQ(st->PaginaActual(), 2);
    EXPECT_TRUE(Child<QFrame>("misc")->isVisible());
}

} // namespace
