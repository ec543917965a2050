// Window translation by section: the kinds of targets (caption, tool tip, tab
// caption, text box, drop-down list), rows in table order, and what a missing
// file or a section without a table leaves alone. The windows here are small
// stand-ins that carry the object names of the tables.
#include "chrome/translate.h"

#include "controls/tab_strip.h"
#include "platform/cp1252.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace modIdioma;

QString U(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// A program folder of its own with "Idiomas/prueba.ini" (current) and
// "Idiomas/English.ini" (fallback), written from UTF-8 text as the program's
// 8-bit files with CR LF.
class Traduccion : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        old_ = qgetenv("RAMIFLOXIA_PROGRAM_DIR");
        qputenv("RAMIFLOXIA_PROGRAM_DIR", dir_.path().toLocal8Bit());
        QDir().mkpath(dir_.path() + QStringLiteral("/Idiomas"));
        IdiomaActual = QStringLiteral("prueba.ini");
        SeccionActual.clear();
    }
    void TearDown() override
    {
        qputenv("RAMIFLOXIA_PROGRAM_DIR", old_);
        IdiomaActual.clear();
        SeccionActual.clear();
    }
    void Escribir(const char *name, const char *utf8)
    {
        QFile f(dir_.path() + QStringLiteral("/Idiomas/") + QString::fromLatin1(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(rf::toCp1252(U(utf8).replace(QLatin1Char('\n'), QStringLiteral("\r\n"))));
    }

    QTemporaryDir dir_;
    QByteArray old_;
};

template <typename T>
T *Hijo(QWidget *parent, const char *name)
{
    auto *w = new T(parent);
    w->setObjectName(QString::fromUtf8(name));
    return w;
}

// The advanced settings window's targets that are lists and tabs.
struct VentanaAd
{
    VentanaAd()
    {
        win.setObjectName(QStringLiteral("ad"));
        win.setWindowTitle(QStringLiteral("Configuraciones avanzadas"));
        tabs = Hijo<ctlTabs>(&win, "tabs");
        tabs->setTabs(5);
        for (int i = 1; i <= 5; ++i)
            tabs->setCaption(i, QStringLiteral("diseño %1").arg(i));
        estilo = Hijo<QComboBox>(&win, "westiloborde");
        estilo->addItems({QStringLiteral("Normal"), QStringLiteral("3D saliente"), QStringLiteral("3D entrante"),
                          QStringLiteral("Doble"), QStringLiteral("Triple"), QStringLiteral("sobrante")});
        cuadro = Hijo<QComboBox>(&win, "cUsarQueCuadro");
        cuadro->addItems({QStringLiteral("De origen"), QStringLiteral("De destino")});
        borde = Hijo<QCheckBox>(&win, "dibujarborde");
        borde->setText(QStringLiteral("Dibujar borde de cuadros"));
        pagina = Hijo<QFrame>(&win, "Frame5");
        cprev = Hijo<QPushButton>(&win, "cprev");
        cprev->setText(QStringLiteral("Previsualizar"));
        fuera = Hijo<QLabel>(&win, "Label99");
        fuera->setText(QStringLiteral("sin fila"));
    }
    QStringList Items(QComboBox *c) const
    {
        QStringList l;
        for (int i = 0; i < c->count(); ++i)
            l << c->itemText(i);
        return l;
    }
    QDialog win;
    ctlTabs *tabs;
    QComboBox *estilo;
    QComboBox *cuadro;
    QCheckBox *borde;
    QFrame *pagina;
    QPushButton *cprev;
    QLabel *fuera;
};

TEST_F(Traduccion, TabsListsCaptionsAndFramesOfTheAdvancedWindow)
{
    Escribir("prueba.ini", "[ad]\nt=Advanced\n1=Lines\n2=Background\n3=Shadows\n4=Easy\n5=Border\n"
                           "6=Page five\n7=Draw borders\n31=From source\n32=To target\n"
                           "35=Plain\n36=Raised\n38=Double\n39=Triple\n40=Preview\n");
    Escribir("English.ini", "[ad]\n37=Sunken from English\n");
    VentanaAd v;
    TraducirFormulario(&v.win, QStringLiteral("ad"));
    EXPECT_EQ(SeccionActual, QStringLiteral("ad"));
    EXPECT_EQ(v.win.windowTitle(), QStringLiteral("Advanced"));
    const char *const tabs[] = {"Lines", "Background", "Shadows", "Easy", "Border"};
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(v.tabs->Caption(i), QString::fromLatin1(tabs[i - 1])) << i;
    // The list is emptied first, then one item per row in row order; a key
    // the current file lacks comes from English, so the place is kept.
    EXPECT_EQ(v.Items(v.estilo), (QStringList{QStringLiteral("Plain"), QStringLiteral("Raised"),
                                              QStringLiteral("Sunken from English"), QStringLiteral("Double"),
                                              QStringLiteral("Triple")}));
    EXPECT_EQ(v.Items(v.cuadro), (QStringList{QStringLiteral("From source"), QStringLiteral("To target")}));
    EXPECT_EQ(v.borde->text(), QStringLiteral("Draw borders"));
    // A borderless page keeps its caption where it is not shown.
    EXPECT_EQ(v.pagina->windowTitle(), QStringLiteral("Page five"));
    EXPECT_EQ(v.cprev->text(), QStringLiteral("Preview"));
    // Controls no row names keep their texts.
    EXPECT_EQ(v.fuera->text(), QStringLiteral("sin fila"));

    // Translated again: the lists do not grow, and a key missing from both
    // files leaves an empty item in its place.
    Escribir("English.ini", "[ad]\n");
    TraducirFormulario(&v.win, QStringLiteral("ad"));
    EXPECT_EQ(v.Items(v.estilo), (QStringList{QStringLiteral("Plain"), QStringLiteral("Raised"), QString(),
                                              QStringLiteral("Double"), QStringLiteral("Triple")}));
    // Keys missing from both files empty their targets.
    Escribir("prueba.ini", "[ad]\n");
    TraducirFormulario(&v.win, QStringLiteral("ad"));
    EXPECT_EQ(v.win.windowTitle(), QString());
    EXPECT_EQ(v.borde->text(), QString());
    EXPECT_EQ(v.tabs->Caption(3), QString());
    EXPECT_EQ(v.estilo->count(), 5);
}

TEST_F(Traduccion, LaterRowsToTheSameTargetWin)
{
    // Settings window: key "2" writes tab 1 and its page, then "17" tab 1.
    Escribir("prueba.ini", "[st]\n1=Settings\n2=From key two\n17=From key seventeen\n18=Misc\n"
                           "14=Up and down\n15=Sideways\n");
    QDialog st;
    st.setObjectName(QStringLiteral("st"));
    auto *tabs = Hijo<ctlTabs>(&st, "tabs");
    tabs->setTabs(5);
    auto *limites = Hijo<QFrame>(&st, "limites");
    auto *mwdir = Hijo<QComboBox>(&st, "mwdir");
    TraducirFormulario(&st, QStringLiteral("st"));
    EXPECT_EQ(tabs->Caption(1), QStringLiteral("From key seventeen"));
    EXPECT_EQ(tabs->Caption(2), QStringLiteral("Misc"));
    EXPECT_EQ(limites->windowTitle(), QStringLiteral("From key two"));
    ASSERT_EQ(mwdir->count(), 2);
    EXPECT_EQ(mwdir->itemText(1), QStringLiteral("Sideways"));

    // Main window: "59" and then "help" write the quick-help entry; without
    // "help" in the current file the English "help" stays, not "59".
    Escribir("prueba.ini", "[main]\n59=Fifty-nine\n");
    Escribir("English.ini", "[main]\nhelp=Help topics\n");
    QWidget form;
    form.setObjectName(QStringLiteral("Form1"));
    auto *ayuda = Hijo<QPushButton>(&form, "mQuickHelp");
    TraducirFormulario(&form, QStringLiteral("main"));
    EXPECT_EQ(ayuda->text(), QStringLiteral("Help topics"));
}

TEST_F(Traduccion, TextBoxesLinkButtonAndToolTips)
{
    Escribir("prueba.ini", "[jp]\nt=JPEG\n7=Made here\n[fgif]\n10=Comment//\n"
                           "[tx]\n1=Box\n2=Text\n3=Picture\n5=Link...\n13=Clear\n14=Symbols\n");
    QDialog jp;
    auto *text1 = Hijo<QPlainTextEdit>(&jp, "Text1");
    text1->setPlainText(QStringLiteral("Esquema generado con Ramifloxia"));
    TraducirFormulario(&jp, QStringLiteral("jp"));
    EXPECT_EQ(jp.windowTitle(), QStringLiteral("JPEG"));
    EXPECT_EQ(text1->toPlainText(), QStringLiteral("Made here"));

    QDialog gif;
    auto *comment = Hijo<QPlainTextEdit>(&gif, "tComment");
    TraducirFormulario(&gif, QStringLiteral("fgif"));
    // "//" is a line break: the comment ends on a new line.
    EXPECT_EQ(comment->toPlainText().trimmed(), QStringLiteral("Comment"));
    EXPECT_NE(comment->toPlainText(), QStringLiteral("Comment"));

    QDialog tx;
    auto *ctabs = Hijo<ctlTabs>(&tx, "ctabs");
    ctabs->setTabs(2);
    auto *frame1 = Hijo<QFrame>(&tx, "Frame1");
    auto *link = Hijo<QPushButton>(&tx, "cLinkBtn");
    auto *image3 = Hijo<QPushButton>(&tx, "image3");
    auto *simb = Hijo<QPushButton>(&tx, "cSimb");
    simb->setText(U("Ω"));
    TraducirFormulario(&tx, QStringLiteral("tx"));
    EXPECT_EQ(tx.windowTitle(), QStringLiteral("Box"));
    EXPECT_EQ(ctabs->Caption(1), QStringLiteral("Text"));
    EXPECT_EQ(ctabs->Caption(2), QStringLiteral("Picture"));
    EXPECT_EQ(frame1->windowTitle(), QStringLiteral("Text"));
    // Six spaces before the text leave room for the button's picture.
    EXPECT_EQ(link->text(), QStringLiteral("      Link..."));
    EXPECT_EQ(image3->toolTip(), QStringLiteral("Clear"));
    EXPECT_EQ(simb->toolTip(), QStringLiteral("Symbols"));
    EXPECT_EQ(simb->text(), U("Ω"));  // a tool-tip row leaves the caption
}

TEST_F(Traduccion, MissingFileOrSectionWithoutTableChangesNothing)
{
    Escribir("English.ini", "[ad]\nt=Advanced\n35=Plain\n[sv]\n1=Save\n");
    // The current file is gone: nothing changes, but the section is set.
    IdiomaActual = QStringLiteral("borrado.ini");
    VentanaAd v;
    SeccionActual = QStringLiteral("messages");
    TraducirFormulario(&v.win, QStringLiteral("ad"));
    EXPECT_EQ(SeccionActual, QStringLiteral("ad"));
    EXPECT_EQ(v.win.windowTitle(), QStringLiteral("Configuraciones avanzadas"));
    EXPECT_EQ(v.estilo->count(), 6);
    EXPECT_EQ(v.tabs->Caption(1), U("diseño 1"));

    // With the file there, a section without a table ("sv"), or a name that
    // differs in case, translates nothing.
    Escribir("prueba.ini", "[ad]\nt=Advanced\n[sv]\n1=Save\n");
    IdiomaActual = QStringLiteral("prueba.ini");
    QDialog sv;
    sv.setWindowTitle(QStringLiteral("Guardar esquema"));
    TraducirFormulario(&sv, QStringLiteral("sv"));
    EXPECT_EQ(SeccionActual, QStringLiteral("sv"));
    EXPECT_EQ(sv.windowTitle(), QStringLiteral("Guardar esquema"));
    TraducirFormulario(&v.win, QStringLiteral("AD"));
    EXPECT_EQ(v.win.windowTitle(), QStringLiteral("Configuraciones avanzadas"));
    TraducirFormulario(nullptr, QStringLiteral("ad"));  // no window: nothing, no failure
}

// The main window's table has 104 rows: keys "1" to "102" without "18",
// "19" and "34", the keys "8a", "34a", "43a", "46a", and "help".
TEST(TablasTraduccion, SectionsInLookupOrderWithTheirRowCounts)
{
    struct Esperada
    {
        const char *section;
        int rows;
    };
    const Esperada esperadas[] = {
        {"ad", 42}, {"al", 19}, {"cl", 4},  {"ft", 6},   {"gd", 7},  {"gr", 2},    {"ht", 14}, {"op", 3},
        {"pr", 4},  {"ps", 11}, {"sh", 8},  {"ash", 9},  {"lg", 3},  {"main", 104}, {"fl", 8}, {"ab", 7},
        {"tx", 17}, {"st", 36}, {"jp", 8},  {"ms", 3},   {"ptb", 5}, {"fgif", 12}, {"previewdlg", 4},
        {"ch", 1},
    };
    const auto tablas = TablasTraduccion();
    ASSERT_EQ(tablas.size(), std::size(esperadas));
    for (size_t i = 0; i < tablas.size(); ++i) {
        EXPECT_STREQ(tablas[i].section, esperadas[i].section);
        EXPECT_EQ(int(tablas[i].rows.size()), esperadas[i].rows) << esperadas[i].section;
        EXPECT_EQ(BuscarTabla(QString::fromLatin1(esperadas[i].section)), &tablas[i]);
    }
    EXPECT_EQ(BuscarTabla(QStringLiteral("sv")), nullptr);
    EXPECT_EQ(TablaMain().size(), 104u);
}

} // namespace
