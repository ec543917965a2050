// An English session: the main window built as main() builds it with
// "English.ini" chosen, and every window that the translation tables cover
// opened as the program opens it. No text of any widget (window titles,
// captions, tool tips, tab captions, list items, text boxes, menus) may be a
// Spanish text of the language file, apart from the texts that keep their
// design in every language.
#include "tests/app/form_fixture.h"

#include "app/window_host.h"
#include "app/box_edit_dialog.h"
#include "app/toolbar_windows.h"
#include "app/ventanas.h"
#include "chrome/translate.h"
#include "controls/char_map.h"
#include "controls/tab_strip.h"
#include "platform/cp1252.h"
#include "windows/image_file_dialog.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextEdit>

#include <functional>
#include <map>
#include <set>

namespace {

QString Norm(QString s)
{
    s.remove(QLatin1Char('&'));
    return s.simplified();
}

// Texts of an INI file by section and key (lower case), escapes expanded.
std::map<std::pair<QString, QString>, QString> Leer(const QString &path)
{
    std::map<std::pair<QString, QString>, QString> out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    QString section;
    for (const QString &raw : rf::fromCp1252(f.readAll()).split(QStringLiteral("\r\n"))) {
        const QString l = raw.trimmed();
        if (l.startsWith(QLatin1Char('[')) && l.endsWith(QLatin1Char(']')))
            section = l.mid(1, l.size() - 2).toLower();
        else if (l.contains(QLatin1Char('=')) && !l.startsWith(QLatin1Char(';')))
            out[{section, l.left(l.indexOf(QLatin1Char('='))).trimmed().toLower()}] =
                modIdioma::ExpandirEscapes(l.mid(l.indexOf(QLatin1Char('=')) + 1).trimmed());
    }
    return out;
}

// The Spanish texts: every value of the Spanish file whose English value
// differs, and every design text of the tables that English renders in
// other words.
std::set<QString> TextosEspanoles()
{
    const QString dir = QStringLiteral(RAMIFLOXIA_SOURCE_DIR "/resources/Idiomas/");
    const auto es = Leer(dir + QString::fromUtf8("español.ini"));
    const auto en = Leer(dir + QStringLiteral("English.ini"));
    std::set<QString> out;
    for (const auto &[k, v] : es) {
        const auto e = en.find(k);
        if (!Norm(v).isEmpty() && (e == en.end() || Norm(e->second) != Norm(v)))
            out.insert(Norm(v));
    }
    for (const modIdioma::TablaTraduccion &t : modIdioma::TablasTraduccion())
        for (const modIdioma::FilaTraduccion &f : t.rows) {
            if (!f.diseno)
                continue;
            const auto e = en.find({QString::fromLatin1(t.section), QString::fromUtf8(f.key).toLower()});
            const QString d = Norm(QString::fromUtf8(f.diseno));
            if (!d.isEmpty() && (e == en.end() || Norm(e->second) != d))
                out.insert(d);
        }
    return out;
}

// Controls that keep their design texts in every language, by window and
// object name (a name ending in "*" stands for every name it begins).
struct Conservado
{
    const char *window;
    const char *object;
};
const Conservado kConservados[] = {
    // Main window: the copy, paste and justify buttons, the size grip, the
    // selection pop-up menu, and the entries filled at run time.
    {"Form1", "tool(15)"},  {"Form1", "tool(16)"},   {"Form1", "tool(17)"},         {"Form1", "sizeg"},
    {"Form1", "mAHor"},     {"Form1", "mAVer"},      {"Form1", "mIgualarAnchura"},  {"Form1", "mIgualarAltura"},
    {"Form1", "mSCancel"},  {"Form1", "mRa*"},       {"Form1", "mDetFont*"},        {"Form1", "mCPlug*"},
    // About box: the stored information lines, credits and links.
    {"ab", "esq(0)"},       {"ab", "esq(1)"},        {"ab", "creditos"},            {"ab", "Hyperlink*"},
    // Controls that no table names keep their design texts: the web page
    // window's title field, the open window's buttons, the print window's
    // advanced panel.
    {"ht", "Text1"},        {"op", "image1"},        {"op", "image2"},              {"ps", "Frame1"},
};

bool Conserva(const QString &window, const QString &object)
{
    for (const Conservado &c : kConservados) {
        if (window != QLatin1String(c.window))
            continue;
        const QString o = QString::fromUtf8(c.object);
        if (o.endsWith(QLatin1Char('*')) ? object.startsWith(o.chopped(1)) : object == o)
            return true;
    }
    return false;
}

struct Texto
{
    QString object;
    QString what;
    QString text;
};

void Textos(QObject *o, std::vector<Texto> &out)
{
    const QString n = o->objectName();
    auto add = [&](const char *what, const QString &t) {
        if (!t.isEmpty())
            out.push_back({n, QString::fromLatin1(what), t});
    };
    if (auto *w = qobject_cast<QWidget *>(o)) {
        if (w->isWindow())
            add("title", w->windowTitle());
        add("tooltip", w->toolTip());
    }
    if (auto *b = qobject_cast<QAbstractButton *>(o))
        add("caption", b->text());
    if (auto *l = qobject_cast<QLabel *>(o))
        add("caption", l->text());
    if (auto *g = qobject_cast<QGroupBox *>(o))
        add("caption", g->title());
    if (auto *m = qobject_cast<QMenu *>(o))
        add("caption", m->title());
    if (auto *a = qobject_cast<QAction *>(o)) {
        add("caption", a->text());
        if (a->toolTip() != a->text() && a->toolTip() != QString(a->text()).remove(QLatin1Char('&')))
            add("tooltip", a->toolTip());
    }
    if (auto *c = qobject_cast<QComboBox *>(o))
        for (int i = 0; i < c->count(); ++i)
            add("item", c->itemText(i));
    if (auto *e = qobject_cast<QLineEdit *>(o))
        add("text", e->text());
    if (auto *p = qobject_cast<QPlainTextEdit *>(o))
        add("text", p->toPlainText());
    if (auto *t = qobject_cast<QTextEdit *>(o))
        add("text", t->toPlainText());
    if (auto *tabs = qobject_cast<ctlTabs *>(o))
        for (int i = 1; i <= tabs->tabs(); ++i)
            add("tab", tabs->Caption(i));
    for (QObject *c : o->children())
        Textos(c, out);
}

class EnglishSession : public FormFixture
{
protected:
    void SetUp() override
    {
        FormFixture::SetUp();
        SetIni("Main", "Language", QStringLiteral("English.ini"));
        form = Started();
        espanol = TextosEspanoles();
    }
    void TearDown() override
    {
        form.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        FormFixture::TearDown();
    }

    // Fails on every Spanish text of the window `w`, reported as `name`.
    void SinEspanol(const QString &name, QObject *w)
    {
        std::vector<Texto> textos;
        Textos(w, textos);
        EXPECT_FALSE(textos.empty()) << name.toStdString();
        for (const Texto &t : textos)
            if (espanol.count(Norm(t.text)) && !Conserva(name, t.object))
                ADD_FAILURE() << name.toStdString() << ": " << t.object.toStdString() << " " << t.what.toStdString()
                              << " is Spanish: \"" << t.text.toStdString() << "\"";
    }

    std::unique_ptr<Form1> form;
    std::set<QString> espanol;
};

// How each window of the tables is opened, as the program opens it. A window
// whose maker is not there yet is skipped (its name is reported).
struct Apertura
{
    const char *name;  // the window's name (also its entry in kConservados)
    std::function<QWidget *(Form1 &)> open;
};

QWidget *PorNombre(Form1 &f, const char *name)
{
    const QString n = QString::fromLatin1(name);
    if (!rf::Ventanas::HasFactory(n))
        return nullptr;
    QWidget *w = rf::Ventanas::Load(f.windowHost(), n);
    if (w)
        w->show();
    return w;
}

QWidget *Barra(Form1 &f, const char *id)
{
    rf::Barras::LoadToolbar(f.barHost(), QString::fromLatin1(id));
    return rf::Ventanas::Find(QString::fromLatin1(id));
}

const std::vector<Apertura> &Aperturas()
{
    static const std::vector<Apertura> a = {
        {"ad", [](Form1 &f) { return PorNombre(f, "ad"); }},
        {"al", [](Form1 &f) { return Barra(f, "al"); }},
        {"cl",
         [](Form1 &f) -> QWidget * {
             f.doc().SetCuadrosel(0);
             f.tool_MouseDown(9, 2, 0, 0, 0);  // the colour button, as its click does
             return rf::Ventanas::Find(QStringLiteral("cl"));
         }},
        {"ft", [](Form1 &f) { return Barra(f, "ft"); }},
        {"gd", [](Form1 &f) { return PorNombre(f, "gd"); }},
        {"gr", [](Form1 &f) { return PorNombre(f, "gr"); }},
        {"ht", [](Form1 &f) { return PorNombre(f, "ht"); }},
        {"op", [](Form1 &f) { return PorNombre(f, "op"); }},
        {"pr", [](Form1 &f) { return PorNombre(f, "pr"); }},
        {"ps", [](Form1 &f) { return PorNombre(f, "ps"); }},
        {"sh", [](Form1 &f) { return PorNombre(f, "sh"); }},
        {"ash", [](Form1 &f) { return PorNombre(f, "ash"); }},
        {"fl", [](Form1 &f) { return PorNombre(f, "fl"); }},
        {"ab", [](Form1 &f) { return PorNombre(f, "ab"); }},
        {"tx",
         [](Form1 &f) -> QWidget * {
             f.doc().SetCuadrosel(0);
             return BoxEditDialog::Abrir(f.windowHost().BoxEdit());
         }},
        {"st", [](Form1 &f) { return PorNombre(f, "st"); }},
        {"jp", [](Form1 &f) { return PorNombre(f, "jp"); }},
        {"ms", [](Form1 &f) { return PorNombre(f, "ms"); }},
        {"ptb", [](Form1 &f) { return Barra(f, "ptb"); }},
        {"fGif", [](Form1 &f) { return PorNombre(f, "fGif"); }},
        {"previewdlg",
         [](Form1 &f) -> QWidget * {
             // The picture dialog with its pane, titled as the box dialog
             // titles it.
             auto *d = new ImageFileDialog(&f, QStringLiteral("BMP|*.bmp"),
                                               modIdioma::LeerMensaje(QStringLiteral("m13")), QDir::tempPath());
             d->setAttribute(Qt::WA_DeleteOnClose);
             d->show();
             return d;
         }},
        {"ch",
         [](Form1 &f) -> QWidget * {
             f.doc().SetCuadrosel(0);
             BoxEditDialog *tx = BoxEditDialog::Abrir(f.windowHost().BoxEdit());
             tx->button(QStringLiteral("cSimb"))->click();
             return tx->CharMap();
         }},
        // Last: opening the chooser makes Spanish the running language (and
        // retranslates the main window); the user then picks English.
        {"lG",
         [](Form1 &f) -> QWidget * {
             QWidget *w = PorNombre(f, "lG");
             if (auto *l = w ? w->findChild<QListWidget *>(QStringLiteral("idiomas")) : nullptr)
                 for (QListWidgetItem *it : l->findItems(QStringLiteral("English"), Qt::MatchExactly))
                     it->setSelected(true);
             return w;
         }},
    };
    return a;
}

TEST_F(EnglishSession, NoWindowOfTheTablesShowsASpanishText)
{
    ASSERT_EQ(modIdioma::IdiomaActual, QStringLiteral("English.ini"));
    ASSERT_FALSE(espanol.empty());
    // The check sees Spanish where it is: the English file's own texts are
    // not taken for Spanish, the Spanish design texts are.
    EXPECT_TRUE(espanol.count(QStringLiteral("Configuraciones avanzadas")));
    EXPECT_TRUE(espanol.count(QStringLiteral("Archivo")));
    EXPECT_FALSE(espanol.count(QStringLiteral("Advanced settings...")));

    SinEspanol(QStringLiteral("Form1"), form.get());
    QStringList sinVentana;
    for (const Apertura &a : Aperturas()) {
        const QString name = QString::fromLatin1(a.name);
        QPointer<QWidget> w = a.open(*form);
        QApplication::processEvents();
        if (!w) {
            sinVentana << name;
            continue;
        }
        SinEspanol(name, w);
        if (w)
            w->close();
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The main window, translated again by the chooser.
    EXPECT_EQ(modIdioma::IdiomaActual, QStringLiteral("English.ini"));
    SinEspanol(QStringLiteral("Form1"), form.get());
    // Every window of the tables exists today except those listed here.
    EXPECT_TRUE(sinVentana.isEmpty()) << sinVentana.join(QLatin1Char(' ')).toStdString();
}

// Each row of the tables finds its target in the window that owns the
// section, so no text is left untranslated for want of a name.
TEST_F(EnglishSession, EveryTargetOfTheTablesIsInItsWindow)
{
    struct Seccion
    {
        const char *section;
        const char *window;
    };
    const Seccion secciones[] = {
        {"ad", "ad"}, {"al", "al"}, {"cl", "cl"},   {"ft", "ft"},   {"gd", "gd"},   {"gr", "gr"},
        {"ht", "ht"}, {"op", "op"}, {"pr", "pr"},   {"ps", "ps"},   {"sh", "sh"},   {"ash", "ash"},
        {"lg", "lG"}, {"fl", "fl"}, {"ab", "ab"},   {"tx", "tx"},   {"st", "st"},   {"jp", "jp"},
        {"ms", "ms"}, {"ptb", "ptb"}, {"fgif", "fGif"}, {"previewdlg", "previewdlg"}, {"ch", "ch"},
    };
    auto probar = [](const char *section, QObject *w) {
        const modIdioma::TablaTraduccion *t = modIdioma::BuscarTabla(QString::fromLatin1(section));
        ASSERT_TRUE(t) << section;
        for (const modIdioma::FilaTraduccion &f : t->rows) {
            if (!f.target)
                continue;
            const QString n = QString::fromUtf8(f.target);
            EXPECT_TRUE(w->objectName() == n || w->findChild<QObject *>(n))
                << "[" << section << "] " << f.key << " " << f.target;
        }
    };
    probar("main", form.get());
    for (const Seccion &s : secciones) {
        for (const Apertura &a : Aperturas()) {
            if (qstrcmp(a.name, s.window) != 0)
                continue;
            QPointer<QWidget> w = a.open(*form);
            QApplication::processEvents();
            if (!w)
                continue;
            probar(s.section, w);
            if (w)
                w->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
}

} // namespace
