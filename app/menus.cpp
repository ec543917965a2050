/*
 * Builds the main window's menu tree from a constant table and runs the command behind each entry.
 * The constructor fills a map from lower-case names to commands; Install then turns the table's
 * rows into actions and ties them to that map, so the commands must be defined first. A triggered
 * action, or a call of Click, ends in Run, which strips an index such as "(2)" from the name,
 * finds the command, asks again whether it is available and passes it the index. Enabled states
 * are worked out once at the end of Install and again whenever one of the menus is about to show.
 * Many commands find their own action by name when they run, so they rely on Install having been
 * called.
 */
#include "app/menus.h"
#include "render/lines.h"
#include "render/shadows.h"

#include "model/settings.h"
#include "app/command_host.h"
#include "model/document.h"
#include "model/idioma.h"
#include "platform/desktop_open.h"
#include "platform/message_service.h"
#include "platform/paths.h"

#include <QAction>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QPointer>
#include <QMenu>
#include <QMenuBar>

#include <cstring>

namespace {

// Bits that a row of kTree may combine, such as kCheckable | kChecked. Install tests kSubmenu
// first, then kSeparator, so the checkable and checked bits count only for ordinary items, while
// kHidden and kDisabled apply to every kind of row.
enum Flag : unsigned {
    kHidden = 1,
    kDisabled = 2,
    kChecked = 4,
    kCheckable = 8,
    kSubmenu = 16,
    kSeparator = 32,
};

// One entry of the menu tree. Text is held as UTF-8 literals, and an absent shortcut or caption is
// "" and not null, because Install reads them without a null check.
struct Row
{
    // Must be plain ASCII, since it is read as Latin-1 while names are read as UTF-8. Install
    // looks the menu up only when this text differs from the row before, so rows of one menu are
    // cheapest when kept together.
    const char *parent;
    // Becomes the action's object name and, in lower case, its key. A number in parentheses, as in
    // "mRa(2)", lets several entries share one command that receives the number.
    const char *name;
    const char *caption;
    const char *key;
    // Stored as text in the action's Tag; 0 gives an empty Tag.
    int icon;
    unsigned flags;
};

// The tree, in menu order. Top-level menus come first in the menu bar's
// order; a row's parent is a top-level menu or a submenu named above it.
constexpr Row kTree[] = {
    // pop-up holders
    {"mSeleOpt", "mAHor", "Alinear horizontalmente", "", 0, 0},
    {"mSeleOpt", "mAVer", "Alinear verticalmente", "", 0, 0},
    {"mSeleOpt", "mSep5", "-", "", 0, kSeparator},
    {"mSeleOpt", "mIgualarAnchura", "Igualar anchura", "", 0, 0},
    {"mSeleOpt", "mIgualarAltura", "Igualar altura", "", 0, 0},
    {"mSeleOpt", "mSep3", "-", "", 0, kSeparator},
    {"mSeleOpt", "mSCancel", "Cancelar", "", 0, 0},
    {"mThSize", "mThT", "Tamaño de las miniaturas:", "", 0, kDisabled},
    {"mThSize", "mThSz(0)", "Pequeñas", "", 29, 0},
    {"mThSize", "mThSz(1)", "Medianas", "", 30, 0},
    {"mThSize", "mThSz(2)", "Grandes", "", 31, 0},
    // Archivo
    {"mArchivo", "mNuevo", "Nuevo", "Ctrl+N", 1, 0},
    {"mArchivo", "mAbrir", "Abrir", "Ctrl+A", 2, 0},
    {"mArchivo", "mReabrir", "Reabrir", "", 0, kSubmenu},
    {"mReabrir", "mRa(0)", "", "", 0, 0},
    {"mReabrir", "mRa(1)", "", "", 0, 0},
    {"mReabrir", "mRa(2)", "", "", 0, 0},
    {"mReabrir", "mRa(3)", "", "", 0, 0},
    {"mArchivo", "mGuardar", "Guardar", "Ctrl+G", 3, 0},
    {"mArchivo", "mSep1", "-", "", 0, kSeparator},
    {"mArchivo", "mPlugins", "Plug-ins", "", 0, kSubmenu},
    {"mPlugins", "mCPlug(0)", "Ejecutar plug-in:", "", 0, kDisabled},
    {"mArchivo", "mModoFacil", "Modo fácil", "Ctrl+F", 0, kCheckable},
    {"mArchivo", "mPantallaCompleta", "Pantalla completa", "F11", 0, kCheckable},
    {"mArchivo", "mImageSel", "Selector de imágenes...", "", 31, 0},
    {"mArchivo", "mSep7", "-", "", 0, kSeparator},
    {"mArchivo", "mImprimir", "Imprimir", "Ctrl+I", 4, 0},
    {"mArchivo", "mExportar", "Exportar", "", 5, kSubmenu},
    {"mExportar", "mHTML", "Página web (*.html)", "", 19, 0},
    {"mExportar", "mPDF", "Documento PDF (*.pdf)", "", 0, kHidden},
    {"mExportar", "mBMP", "Mapa de bits (*.bmp)", "", 21, 0},
    {"mExportar", "mCLP", "Pegar al portapapeles (*.bmp)", "", 0, 0},
    {"mExportar", "mCLPWMF", "Pegar al portapapeles (*.wmf)", "", 0, kDisabled},
    {"mExportar", "mGIF", "Graphic Interchange Format (*.gif)", "", 22, 0},
    {"mExportar", "mJPG", "Join Photographers Expert Group (*.jpeg)", "", 20, 0},
    {"mExportar", "mSep6", "-", "", 0, kSeparator},
    {"mExportar", "mExportarWord", "Exportar a Microsoft Word", "", 25, 0},
    {"mExportar", "mSep18", "-", "", 0, kSeparator},
    {"mExportar", "mPublicarInternet", "Publicar en Internet", "", 0, 0},
    {"mExportar", "mSep15", "-", "", 0, kSeparator | kHidden},
    {"mExportar", "mEPlug(0)", "mEPlug", "", 0, kHidden},
    {"mArchivo", "mSep11", "-", "", 0, kSeparator},
    {"mArchivo", "mSalir", "Salir", "", 18, 0},
    // Esquema
    {"mEsquema", "mNuevoCuadro", "Nuevo cuadro", "Ctrl+B", 6, 0},
    {"mEsquema", "mEliminarCuadro", "Eliminar cuadro", "Ctrl+X", 7, 0},
    {"mEsquema", "mLigarCuadro", "Ligar cuadro", "Ctrl+T", 8, 0},
    {"mEsquema", "mDesligarCuadro", "Desligar cuadro", "", 0, 0},
    {"mEsquema", "mSeleccionarTodo", "Seleccionar todo", "Ctrl+W", 48, 0},
    {"mEsquema", "mBorrarTodasLasLigaduras", "Borrar todas las ligaduras", "", 0, 0},
    {"mEsquema", "mSep13", "-", "", 0, kSeparator},
    {"mEsquema", "mCopiar", "Copiar", "Ctrl+C", 9, 0},
    {"mEsquema", "mPegar", "Pegar", "Ctrl+V", 10, 0},
    {"mEsquema", "mDeshacer", "Deshacer", "Ctrl+Z", 11, 0},
    {"mEsquema", "mSep2", "-", "", 0, kSeparator},
    {"mEsquema", "mTipoLineas", "Tipo de líneas", "", 0, kSubmenu},
    {"mTipoLineas", "mDirectaLineas", "Líneas directas", "F4", 38, kCheckable | kChecked},
    {"mTipoLineas", "mTroncoLineas", "Líneas de tronco", "", 39, kCheckable},
    {"mTipoLineas", "mLineas2", "Lineas orgánicas directas", "", 40, kCheckable},
    {"mTipoLineas", "mLineas3", "Líneas orgánicas curvas", "F5", 41, kCheckable},
    {"mTipoLineas", "mLineasLlave", "Líneas de llave (esquema horizontal)", "", 42, kCheckable},
    {"mTipoLineas", "mLineasLlaveEx", "Líneas de llave (esquema vertical)", "", 42, kCheckable},
    {"mTipoLineas", "mSep10", "-", "", 0, kSeparator},
    {"mTipoLineas", "mLineasT2", "Conectores rectos", "", 43, kCheckable},
    {"mTipoLineas", "mLineasT2C", "Conectores curvos", "", 46, kCheckable},
    {"mTipoLineas", "mSep17", "-", "", 0, kSeparator},
    {"mTipoLineas", "mElbow", "Unión de codo", "", 47, kCheckable},
    {"mEsquema", "mTipoFormaCuadro", "Forma del cuadro", "", 0, kSubmenu},
    {"mTipoFormaCuadro", "mFormaCuadro(0)", "Rectangular", "", 50, 0},
    {"mTipoFormaCuadro", "mFormaCuadro(1)", "Rectangular redondeada", "", 51, 0},
    {"mTipoFormaCuadro", "mFormaCuadro(2)", "Elíptica", "", 52, 0},
    {"mTipoFormaCuadro", "mFormaCuadro(3)", "Romboidal", "", 53, 0},
    {"mEsquema", "mSep4", "-", "", 0, kSeparator},
    {"mEsquema", "mCuadricula", "Cuadrícula", "", 0, kSubmenu},
    {"mCuadricula", "mActivarCuadricula", "Activar", "", 0, kCheckable},
    {"mCuadricula", "mConfigurarCuadricula", "Configurar", "", 0, 0},
    {"mCuadricula", "mSep16", "-", "", 0, kSeparator},
    {"mCuadricula", "mIman", "Activar imán", "", 45, kCheckable},
    {"mEsquema", "mConfigAdv", "Configuraciones avanzadas...", "F6", 36, 0},
    // Formato
    {"mFormato", "mAlineacion", "Alineación del texto", "", 0, kSubmenu},
    {"mAlineacion", "mIzquierda", "Izquierda", "", 12, 0},
    {"mAlineacion", "mCentrado", "Centrado", "", 13, 0},
    {"mAlineacion", "mDerecha", "Derecha", "", 14, 0},
    {"mAlineacion", "mJustificado", "Justificado", "", 32, 0},
    {"mFormato", "mColorFuente", "Color de fuente", "", 15, 0},
    {"mFormato", "mFuente", "Fuente", "", 16, 0},
    {"mFormato", "mAlineacionIgualacion", "Alineación e igualación", "", 17, 0},
    {"mFormato", "mPropiedades", "Propiedades", "", 44, 0},
    // Ajustes
    {"mAjustes", "mBordeCuadros", "Borde de cuadros...", "F7", 33, 0},
    {"mAjustes", "mFlechas", "Flechas...", "F9", 34, 0},
    {"mAjustes", "mAjustesCuadrícula", "Cuadrícula...", "F8", 35, 0},
    {"mAjustes", "mConfiguraciones", "Configuraciones...", "F12", 0, 0},
    {"mAjustes", "mSep12", "-", "", 0, kSeparator},
    {"mAjustes", "mIdioma", "Language...", "", 0, 0},
    // Sombras
    {"mSombras", "mActSombras", "Activar / Desactivar sombras", "", 0, 0},
    {"mSombras", "mTipoSombra", "Tipos...", "", 0, 0},
    {"mSombras", "mConfigSombras", "Configurar sombras...", "", 26, 0},
    // Fondo
    {"mFondo", "mCambiarFondo", "Cambiar fondo...", "", 27, 0},
    {"mFondo", "mRestaurarFondo", "Restaurar fondo", "", 0, 0},
    // Ayuda
    {"mAyuda", "mQuickHelp", "?", "F1", 28, 0},
    {"mAyuda", "mEsquemasEjemplo", "Esquemas de ejemplo", "", 37, 0},
    {"mAyuda", "mInternet", "Ramifloxia en Internet", "", 37, kSubmenu},
    {"mInternet", "mPandrelCom", "pandrel.example.com", "", 37, 0},
    {"mInternet", "mRamifloxiaWWW", "Sitio de Ramifloxia", "", 37, 0},
    {"mAyuda", "mSep9", "-", "", 0, kSeparator},
    {"mAyuda", "mInstalar", "Instalar...", "", 0, kHidden},
    {"mAyuda", "mSep14", "-", "", 0, kSeparator | kHidden},
    {"mAyuda", "mAcercaDe", "Acerca de...", "F2", 49, 0},
    {"mAyuda", "mSep19", "-", "", 0, kSeparator | kHidden},
    {"mAyuda", "mHlpMnu(0)", "mHlpMnu", "", 0, kHidden},
};

// A menu of the bar itself. Its caption is used only when the window has not already made a menu
// of that name.
struct TopMenu
{
    const char *name;
    const char *caption;
};
// Menu bar order; the first three are pop-up holders.
constexpr TopMenu kTop[] = {
    {"mFont", ""},          {"mSeleOpt", "seleopt"}, {"mThSize", ""},
    {"mArchivo", "  &Archivo  "}, {"mEsquema", "  &Esquema  "}, {"mFormato", "  &Formato  "},
    {"mAjustes", "  A&justes  "}, {"mSombras", "  &Sombras  "}, {"mFondo", "  &Fondo  "},
    {"mAyuda", "  &Ayuda  "},
};

// Line-type items by line type.

// The export items the window serves. "mPDF" has no writer: it has no
// command, so it stays disabled.
const char *const kExportItems[] = {"mHTML", "mBMP", "mCLP", "mCLPWMF", "mGIF", "mJPG", "mExportarWord"};

// The key of a name in the item and menu tables. The names are ASCII:
// lowered here without the general case tables, which the start-up would
// otherwise go through a few hundred times; any other name goes through them.
QString Lower(const QString &s)
{
    // Tracks whether there is anything to lower: most of the work is avoided when the text is
    // already lower case and can be handed back as it is.
    bool upper = false;
    for (const QChar c : s) {
        const char16_t u = c.unicode();
        // One character outside ASCII sends the whole string through the general conversion.
        // "mAjustesCuadrícula" takes this path because of its "í", both when its command is
        // defined and when it is looked up, so the two keys agree.
        if (u >= 0x80)
            return s.toLower();
        upper = upper || (u >= u'A' && u <= u'Z');
    }
    if (!upper)
        return s;
    QString lower = s;
    // Writing through the non-const copy detaches it from the caller's string, which stays
    // unchanged.
    for (QChar &c : lower)
        if (c.unicode() >= u'A' && c.unicode() <= u'Z')
            c = QChar(char16_t(c.unicode() + (u'a' - u'A')));
    return lower;
}

// The shortcut of a row: "Ctrl+<letter>" and "F<n>" made directly (the same
// sequences as their text), anything else read from its text.
QKeySequence KeyOf(const char *key)
{
    const size_t n = std::strlen(key);
    // For "Ctrl+N" the length is 6 and key[5] is 'N', 13 places after 'A', so the key is Qt::Key_A
    // + 13. A lower-case letter or a second modifier fails the test and is parsed as text below.
    if (n == 6 && std::strncmp(key, "Ctrl+", 5) == 0 && key[5] >= 'A' && key[5] <= 'Z')
        return QKeySequence(QKeyCombination(Qt::ControlModifier, Qt::Key(Qt::Key_A + (key[5] - 'A'))));
    if ((n == 2 || n == 3) && key[0] == 'F' && key[1] >= '1' && key[1] <= '9'
        && (n == 2 || (key[2] >= '0' && key[2] <= '9'))) {
        // "F5" gives 5; "F12" gives 1 * 10 + 2 = 12 and so Qt::Key_F1 + 11. The test above demands
        // a first digit from 1 to 9, so f is at least 1 and the offset cannot be negative.
        const int f = n == 2 ? key[1] - '0' : (key[1] - '0') * 10 + (key[2] - '0');
        // Qt's function keys end at F35; a higher number such as "F40" is left to the text parser
        // rather than turned into some unrelated key code.
        if (f <= 35)
            return QKeySequence(Qt::Key(Qt::Key_F1 + (f - 1)));
    }
    return QKeySequence(QString::fromLatin1(key));
}

} // namespace

QString MenuCommands::SitioWeb()
{
    return QStringLiteral("https://ramifloxia.example.org/");
}

QString MenuCommands::SitioEjemplos()
{
    return QStringLiteral("https://ramifloxia.example.org/ejemplos/");
}

QString MenuCommands::SitioAutor()
{
    return QStringLiteral("https://pandrel.example.com/");
}

// The base class is initialised before the members, so host->Window() is read while `host` still
// holds the pointer; only then is it moved into m_host. The window becomes the QObject parent and
// deletes this object with itself. The host must not be null.
MenuCommands::MenuCommands(std::unique_ptr<CommandHost> host) : QObject(host->Window()), m_host(std::move(host))
{
    setObjectName(QStringLiteral("MenuCommands"));
    // Comes after m_host is set, because the commands capture the host's raw pointer.
    DefineCommands();
}

MenuCommands::~MenuCommands() = default;

// Splits an indexed name: "mThSz(2)" has its bracket at position 5 and 8 characters, so mid(6, 1)
// yields "2" and the base is "mThSz". A name without a bracket gives -1, which tells a command
// that no entry was numbered. Text in the brackets that is no number gives 0. `index` may be null.
QString MenuCommands::BaseName(const QString &name, int *index) const
{
    const int open = name.indexOf(QLatin1Char('('));
    if (open < 0) {
        if (index)
            *index = -1;
        return name;
    }
    if (index)
        *index = name.mid(open + 1, name.size() - open - 2).toInt();
    return name.left(open);
}

// Puts the menus in the bar, empties them of an earlier tree, then creates one action per row of
// kTree and records it under its lower-case name. Menus of the bar are kept from one call to the
// next, while submenus and items are made anew, so pointers to those must not be held across a
// call.
void MenuCommands::Install()
{
    QMenuBar *bar = m_host->MenuBar();
    // The menus the window made already are reused, in the bar's order; a
    // bar that holds them in that order already is left as it is.
    QList<QAction *> order;
    for (const TopMenu &t : kTop) {
        const QString name = QString::fromLatin1(t.name);
        // Only direct children of the bar count, so a menu of the same name nested deeper is not
        // mistaken for a top-level one.
        QMenu *menu = bar->findChild<QMenu *>(name, Qt::FindDirectChildrenOnly);
        if (!menu) {
            menu = new QMenu(QString::fromUtf8(t.caption), bar);
            menu->setObjectName(name);
            menu->menuAction()->setObjectName(name);
        }
        order << menu->menuAction();
        // Keys are lower case throughout, which is why the lookups below spell "mfont" and
        // "mseleopt" that way.
        m_menus[Lower(name)] = menu;
    }
    if (bar->actions() != order)
        for (QAction *top : order) {
            // Taking each title out and appending it in turn leaves them in kTop's order: with B,
            // A in the bar and A, B wanted, moving A gives B, A and moving B gives A, B. Titles
            // that kTop does not know stay in front.
            bar->removeAction(top);
            bar->addAction(top);
        }
    // kTree has no rows for mFont and the clearing below skips it, so whatever the window put into
    // this menu stays there.
    m_menus[QStringLiteral("mfont")]->menuAction()->setVisible(false);
    m_menus[QStringLiteral("mfont")]->setEnabled(false);
    m_menus[QStringLiteral("mseleopt")]->menuAction()->setVisible(false);
    // The empty thumbnail-size title shows, disabled; the menu under it
    // takes clicks when the open window or the picture selector pops it up
    // (enabling a menu enables its title too, so the title goes last).
    m_menus[QStringLiteral("mthsize")]->setEnabled(true);
    m_menus[QStringLiteral("mthsize")]->menuAction()->setVisible(true);
    m_menus[QStringLiteral("mthsize")]->menuAction()->setEnabled(false);

    // The full-screen item the window wires itself is kept. The items and
    // submenus of a tree installed before go (new menus in place of the
    // window's first ones).
    QAction *existingFull = m_host->Window()->findChild<QAction *>(QStringLiteral("mPantallaCompleta"));
    // An item of the tree belongs to the menu bar (see below), so a submenu
    // that goes takes its items with it here.
    std::function<void(QMenu *)> clear = [&](QMenu *menu) {
        // actions() returns a list of its own, so entries can be taken out of the menu while the
        // loop runs.
        for (QAction *a : menu->actions())
            if (a != existingFull) {
                menu->removeAction(a);
                // A submenu's title action belongs to the submenu and goes when that is deleted,
                // so it is not deleted separately. The check of the parent spares a submenu that
                // is merely shown here and owned by something else.
                if (QMenu *sub = a->menu(); sub && sub->parent() == menu) {
                    clear(sub);
                    delete sub;
                } else if (a->parent() == menu || a->parent() == bar) {
                    // Only items owned by this menu or by the bar are deleted; one with another
                    // owner is just taken out of the menu.
                    delete a;
                }
            }
    };
    // m_menus also holds submenus of an earlier tree. Clearing one menu may delete others that are
    // still to come; their guarded pointers then read as null and are skipped here, and the rows
    // below fill those entries again.
    for (auto &[name, menu] : m_menus)
        if (menu && name != QLatin1String("mfont"))
            clear(menu);
    // Takes the window's full-screen action out of the menu that owns it, so that the row for it
    // can place it at its position in the new tree.
    if (existingFull)
        if (auto *owner = qobject_cast<QMenu *>(existingFull->parent()))
            owner->removeAction(existingFull);

    // These lists still describe the actions just deleted, and a refresh run with the old
    // m_refreshed would touch them, so they are emptied before any row is added.
    m_items.clear();
    m_order.clear();
    m_refreshed.clear();
    const char *parentName = nullptr;
    QMenu *parent = nullptr;
    for (const Row &r : kTree) {
        const QString name = QString::fromUtf8(r.name);
        const QString key = Lower(name);
        // The rows of one menu follow one another: its name is looked up once.
        if (!parentName || std::strcmp(parentName, r.parent) != 0) {
            parentName = r.parent;
            // at() throws for a parent that is not yet known instead of quietly adding a null
            // menu, so a submenu row moved below its own entries shows up on the first start.
            parent = m_menus.at(Lower(QString::fromLatin1(r.parent)));
        }
        QAction *a = nullptr;
        if (r.flags & kSubmenu) {
            auto *sub = new QMenu(QString::fromUtf8(r.caption), parent);
            sub->setObjectName(name);
            a = sub->menuAction();
            parent->addMenu(sub);
            // Registered at once, so that the rows that follow can name this submenu as their
            // parent.
            m_menus[key] = sub;
        } else if (r.flags & kSeparator) {
            // As the menu's own separator, but belonging to the bar (see below).
            a = new MenuItemAction(bar);
            a->setSeparator(true);
            parent->addAction(a);
        } else if (name == QLatin1String("mPantallaCompleta") && existingFull) {
            // The window's own wiring of this action is kept: it is not connected to Run and not
            // listed for refreshing. Only its object name, Tag, shortcut and visibility are set
            // from the row below.
            a = existingFull;
            parent->addAction(a);
        } else {
            // An item belongs to the menu bar and shows in its menu. A menu
            // wires each item it shows to signals of its own (the menu's
            // "triggered" and "hovered" for that item) unless the item
            // belongs to a menu bar; this tree's commands run from the
            // item's own signal, so that wiring, costly at start, is left out.
            a = new MenuItemAction(QString::fromUtf8(r.caption), bar);
            parent->addAction(a);
            if (r.flags & kCheckable)
                a->setCheckable(true);
            a->setChecked(r.flags & kChecked);
            // Qt flips the mark of a checkable action before it emits triggered. The handler flips
            // it back, so a command sees the mark as it was before the click, just as it does when
            // Click calls Run directly. With mIman off, Qt turns it on, this turns it off, and the
            // command turns it on; without this step the command would turn it off again.
            // setChecked does not emit triggered, so nothing runs twice.
            connect(a, &QAction::triggered, this, [this, a, name] {
                // The commands keep their own check marks.
                if (a->isCheckable())
                    a->setChecked(!a->isChecked());
                Run(name);
            });
        }
        a->setObjectName(name);
        // The icon number; an entry without an icon has an empty Tag. The
        // pictures come from the menu style chosen at start-up.
        a->setProperty("Tag", r.icon > 0 ? QString::number(r.icon) : QString());
        if (r.key[0])
            a->setShortcut(KeyOf(r.key));
        a->setVisible(!(r.flags & kHidden));
        if (r.flags & kDisabled) {
            // Such a row is left out of m_refreshed, so a refresh never enables it, even when it
            // has a command, as mCLPWMF does.
            a->setEnabled(false);
        } else if (!(r.flags & (kSubmenu | kSeparator)) && name != QLatin1String("mPantallaCompleta")) {
            // Keeps a pointer to the command inside m_commands, which spares a lookup by name on
            // each refresh; a command must therefore not be erased from the map while the tree is
            // in use. The pointer is null for a name without a command.
            m_refreshed.push_back({a, CommandOf(name)});
        }
        // Submenus and separators are recorded too, so Item finds them by name like any other
        // entry.
        m_items[key] = a;
        m_order << name;
    }
    // Held apart because RefreshAvailability has a rule linking these two and runs each time a
    // menu opens.
    m_grid = Item(QStringLiteral("mActivarCuadricula"));
    m_magnet = Item(QStringLiteral("mIman"));
    for (auto &[name, menu] : m_menus)
        if (menu)
            connect(menu, &QMenu::aboutToShow, this, &MenuCommands::RefreshAvailability);
    // Shortcuts work before any menu has been opened, so the enabled states must be right from the
    // start.
    RefreshAvailability();
}

// Looks among the rows of kTree first and then among the menus, so the name of a top-level menu
// gives its title action. Unknown names give null, and so does any row's name before Install;
// callers that may run that early must check.
QAction *MenuCommands::Item(const QString &name) const
{
    // An entry whose item or menu is gone names nothing.
    const QString key = Lower(name);
    const auto it = m_items.find(key);
    if (it != m_items.end())
        return it->second;
    const auto m = m_menus.find(key);
    return m != m_menus.end() && m->second ? m->second->menuAction() : nullptr;
}

QMenu *MenuCommands::Menu(const QString &name) const
{
    const auto m = m_menus.find(Lower(name));
    return m != m_menus.end() ? m->second.data() : nullptr;
}

// Names in the order and spelling of kTree, separators and hidden entries included; the top-level
// menus are not among them.
QStringList MenuCommands::ItemNames() const
{
    return m_order;
}

// The index is dropped before the lookup, so "mFormaCuadro(3)" finds the command "mformacuadro"
// and sets *index to 3. *index is written even when no command is found.
const MenuCommands::Command *MenuCommands::CommandOf(const QString &name, int *index) const
{
    const auto it = m_commands.find(Lower(BaseName(name, index)));
    return it != m_commands.end() ? &it->second : nullptr;
}

bool MenuCommands::Available(const QString &name) const
{
    const Command *command = CommandOf(name);
    return command && command->Available();
}

void MenuCommands::RefreshAvailability()
{
    // m_magnet is null until Install has run, and the magnet then counts as off.
    const bool magnetOn = m_magnet && m_magnet->isChecked();
    for (const Refreshed &r : m_refreshed) {
        // An entry without a command is switched off on every refresh.
        bool on = r.command && r.command->Available();
        // The grid switch is off while the magnet is on.
        if (r.item == m_grid && magnetOn)
            on = false;
        r.item->setEnabled(on);
    }
}

// Runs an entry by name as a click would: a disabled one is refused. The action's object name
// replaces the caller's spelling. A name with no action still goes to Run, so a command can be run
// without having an entry in the tree.
void MenuCommands::Click(const QString &item)
{
    QAction *a = Item(item);
    if (a && !a->isEnabled())
        return;
    Run(a ? a->objectName() : item);
}

void MenuCommands::Run(const QString &name)
{
    int index = -1;
    const Command *command = CommandOf(name, &index);
    // Asked again here because the enabled state on show dates from the last refresh, and the
    // document or the host may have changed since.
    if (!command || !command->Available())
        return;
    command->run(index);
}

bool MenuCommands::WindowAvailable(const QString &window) const
{
    return m_host->WindowAvailable(window);
}

void MenuCommands::ShowWindow(const QString &window, int modal, bool ownedByForm)
{
    m_host->ShowWindow(window, modal, ownedByForm);
}

void MenuCommands::Redraw()
{
    m_host->RedibujarTodo();
}

// Fills m_commands. The actions do not exist yet when this runs, and Install may replace them
// later, so commands that need their action look it up with Item each time instead of capturing
// it.
void MenuCommands::DefineCommands()
{
    // Captured raw by the commands below; it stays valid because the host is held by this object
    // for as long as the commands are.
    CommandHost *f = m_host.get();
    // The returned function keeps the bare character pointer, as `show` does too, so the name
    // passed in must be a string literal or other static text.
    auto window = [this](const char *w) { return [this, w] { return WindowAvailable(QString::fromLatin1(w)); }; };
    auto show = [this](const char *w, int modal, bool owned) {
        return [this, w, modal, owned](int) { ShowWindow(QString::fromLatin1(w), modal, owned); };
    };
    // Names are read as UTF-8 like those in kTree, so that accented ones give the same key on both
    // sides. Defining a name a second time replaces its command.
    auto def = [this](const char *name, std::function<void(int)> run, std::function<bool()> avail = {}) {
        m_commands[Lower(QString::fromUtf8(name))] = Command{std::move(run), std::move(avail)};
    };
    auto none = [](int) {};

    // ---- pop-up holders ----
    def("mAHor", [f](int) { f->Alinear(false, false); });
    def("mAVer", [f](int) { f->Alinear(true, false); });
    def("mIgualarAnchura", [f](int) { f->Igualar(true); });
    def("mIgualarAltura", [f](int) { f->Igualar(false); });
    def("mSCancel", none);
    def("mThSz", [this](int i) {
        // Also turns away -1, which a name without a number gives; the shift at the end needs a
        // value that is not negative. For i = 2 it yields 32 << 2 = 128.
        if (i < 0 || i > 2)
            return;
        // Tells which of the two users of this pop-up the choice is for: 0 is the open window, 1
        // the picture selector. Any other value changes nothing.
        const int op = m_host->Doc().ThOperation;
        if (op == 0) {
            // The open window knows its own thumbnail sizes.
            m_host->SetOpenThumbnailSize(i);
            return;
        }
        // The picture selector's list: 32, 64 or 128 pixels.
        if (op == 1)
            m_host->SetSelectorThumbnailSide(32 << i);
    });

    // ---- Archivo ----
    def("mNuevo", [f](int) {
        const int answer = rf::MsgBox(modIdioma::LeerMensaje(2), rf::MsgYesNo | rf::MsgQuestion,
                                      modIdioma::LeerMensaje(QStringLiteral("c4")), f->Window());
        if (answer == rf::AnswerYes)
            f->NuevoEsquema();
    });
    // The window is named twice, once to open it and once to decide whether the entry is enabled;
    // the two names have to stay the same.
    def("mAbrir", show("op", 0, false), window("op"));
    def("mRa", [this, f](int i) {
        // kTree gives these rows icon 0 and so an empty Tag, which means that an entry does
        // nothing until a document has been put there. Run without a number, the name becomes
        // "mRa(-1)", which matches no item and ends at the null check.
        QAction *a = Item(QStringLiteral("mRa(%1)").arg(i));
        // An entry shown as a picture has no caption but still names its
        // document; only an entry without one does nothing.
        if (!a || a->property("Tag").toString().isEmpty())
            return;
        f->CargarEsquema(a->property("Tag").toString(), 0);
    });
    def("mGuardar", [f](int) {
        QWidget *sv = f->LoadWindow(QStringLiteral("sv"));
        if (!sv)
            return;
        // The kind is set between loading and showing, so the window already has it when it
        // appears.
        f->SetSaveKind(sv, 0);
        f->ShowWindow(QStringLiteral("sv"), 1, false);
    }, window("sv"));
    def("mPlugins", none);
    def("mModoFacil", [this, f](int) {
        QAction *a = Item(QStringLiteral("mModoFacil"));
        // The mark is still the one from before the click, so the question is asked only when the
        // mode is being switched on. Any answer but Yes leaves both the mark and the document as
        // they were; otherwise the two change together.
        if (!a->isChecked()) {
            const int answer = rf::MsgBox(modIdioma::LeerMensaje(23), rf::MsgYesNo | rf::MsgQuestion,
                                          modIdioma::LeerMensaje(QStringLiteral("c3")), f->Window());
            if (answer != rf::AnswerYes)
                return;
            a->setChecked(true);
            f->Doc().Facil = true;
        } else {
            a->setChecked(false);
            f->Doc().Facil = false;
        }
    });
    def("mImageSel", show("ms", 0, false), window("ms"));
    def("mImprimir", show("ps", 1, false), window("ps"));
    for (const char *item : kExportItems)
        def(item, [f, item](int) { f->Exportar(QString::fromLatin1(item)); });
    def("mPublicarInternet", [this, f](int) {
        const int answer = rf::MsgBox(modIdioma::LeerMensaje(34), rf::MsgYesNo | rf::MsgExclamation,
                                      modIdioma::LeerMensaje(QStringLiteral("c5")), f->Window());
        if (answer == rf::AnswerYes)
            Navegar(SitioWeb());
    });
    def("mSalir", [f](int) { f->Salir(); });

    // ---- Esquema ----
    def("mNuevoCuadro", [f](int) { f->NuevoCuadro(); });
    def("mEliminarCuadro", [f](int) {
        // The drawing switch and the busy cursor are both set back after the loop, so nothing
        // between may return early; the loop is left with a break for that reason.
        f->LetUpdateCuadros(false);
        f->HourGlass(true);
        QCoreApplication::processEvents();
        // Each deletion removes a box or, for the last box, clears the
        // selection; the bound only guards against a member that does
        // neither.
        for (int guard = f->Doc().Count() + 1; guard > 0; --guard) {
            // Asked anew on each pass, since a deletion changes what is selected. With three
            // boxes, all selected, the bound is 4: two passes remove a box, the third clears the
            // selection and the fourth finds -1 and stops.
            const int first = f->Doc().SelFirst();
            if (first == -1)
                break;
            f->BorrarCuadro(first);
        }
        f->LetUpdateCuadros(true);
        f->HourGlass(false);
        f->RedibujarTodo();
    });
    def("mLigarCuadro", [f](int) { f->ArmarLigadura(); });
    def("mDesligarCuadro", [f](int) {
        f->DesligarActual();
        f->RedibujarTodo();
    });
    def("mSeleccionarTodo", [f](int) { f->SeleccionarTodo(); });
    def("mBorrarTodasLasLigaduras", [this, f](int) {
        f->Doc().ClearLinks();
        Redraw();
    });
    def("mCopiar", [f](int) { f->Copiar(); });
    def("mPegar", [f](int) { f->Pegar(); });
    def("mDeshacer", [f](int) { f->Undo(); });
    for (const rf::render::LineStyleCommand &c : rf::render::LineStyleCommands()) {
        // Copied out because the command outlives the loop variable. CheckLineMenu goes through
        // the same table, so a line type added there gets both its command and its check mark,
        // provided kTree has a row of that name.
        const int t = c.tipoLinea;
        m_commands[Lower(QString::fromLatin1(c.menuItem))] = Command{[this, f, t](int) {
            rf::render::SetTipoLinea(f->Doc(), t);
            CheckLineMenu(t);
            Redraw();
        }, {}};
    }
    def("mFormaCuadro", [f](int i) { f->CambiarFormaCuadros(i); });
    def("mActivarCuadricula", [this, f](int) {
        QAction *a = Item(QStringLiteral("mActivarCuadricula"));
        a->setChecked(!a->isChecked());
        // Taken from the mark after it was flipped, so the document and the menu cannot disagree.
        f->Doc().Grid = a->isChecked();
    });
    def("mConfigurarCuadricula", show("gd", 1, false), window("gd"));
    def("mIman", [this, f](int) {
        QAction *a = Item(QStringLiteral("mIman"));
        a->setChecked(!a->isChecked());
        // Takes effect at once, without waiting for the next menu to open; RefreshAvailability
        // applies the same rule later, or it would enable the entry again. The grid's own mark is
        // left as it is.
        Item(QStringLiteral("mActivarCuadricula"))->setEnabled(!a->isChecked());
        f->SetMagnetOn(a->isChecked());
    });
    def("mConfigAdv", show("ad", 0, true), window("ad"));

    // ---- Formato ----
    auto align = [f](int value) {
        return [f, value](int) {
            // Document and current box are looked up when the command runs, not when it is
            // defined.
            rf::Document &d = f->Doc();
            d.SetBoxValue(d.cuadrosel(), rf::BoxProp::Alignment, value);
        };
    };
    // The stored values do not follow the order of the menu: left is 0, right is 1 and centred is
    // 2.
    def("mIzquierda", align(0));
    def("mCentrado", align(2));
    def("mDerecha", align(1));
    def("mJustificado", none);
    def("mColorFuente", [f](int) {
        QWidget *cl = f->LoadWindow(QStringLiteral("cl"));
        if (!cl)
            return;
        cl->show();
        f->SetColorTarget(cl, 1);
        cl->setWindowTitle(modIdioma::LeerMensaje(QStringLiteral("m2")));
    }, window("cl"));
    // These three entries load a tool bar, so what decides whether they are enabled is the tool
    // bar dock and not a window.
    def("mFuente", [f](int) { f->LoadToolbar(QStringLiteral("ft")); }, [f] { return f->HasToolbarDock(); });
    def("mAlineacionIgualacion", [f](int) { f->LoadToolbar(QStringLiteral("al")); },
        [f] { return f->HasToolbarDock(); });
    def("mPropiedades", [f](int) { f->LoadToolbar(QStringLiteral("ptb")); }, [f] { return f->HasToolbarDock(); });

    // ---- Ajustes ----
    auto adTab = [f](int tab) {
        return [f, tab](int) {
            // Two entries open this same window and differ only in the tab, 5 or 3. The tab is
            // chosen on the window that comes back, so nothing is selected when none does.
            QWidget *ad = f->ShowWindow(QStringLiteral("ad"), 0, false);
            if (!ad)
                return;
            f->SelectAdvancedTab(ad, tab);
        };
    };
    def("mBordeCuadros", adTab(5), window("ad"));
    def("mFlechas", show("fl", 1, false), window("fl"));
    def("mAjustesCuadrícula", show("gd", 1, false), window("gd"));
    def("mConfiguraciones", show("st", 1, false), window("st"));
    def("mIdioma", show("lG", 1, false), window("lG"));

    // ---- Sombras ----
    def("mActSombras", [this, f](int) {
        rf::render::AlternarSombras(f->Doc());
        Redraw();
    });
    def("mTipoSombra", adTab(3), window("ad"));
    def("mConfigSombras", [this, f](int) {
        // Shadow type 2 has a settings window of its own, "ash"; the other types share "sh". The
        // availability test below makes the same choice and has to be changed along with this one.
        if (f->Doc().TipoSombra == 2)
            ShowWindow(QStringLiteral("ash"), 1, false);
        else
            ShowWindow(QStringLiteral("sh"), 0, false);
    }, [this, f] { return WindowAvailable(f->Doc().TipoSombra == 2 ? QStringLiteral("ash") : QStringLiteral("sh")); });

    // ---- Fondo ----
    def("mCambiarFondo", show("gr", 0, true), window("gr"));
    def("mRestaurarFondo", [this, f](int) {
        f->Doc().SelGradient = -1;
        Redraw();
    });

    // ---- Ayuda ----
    def("mQuickHelp", [f](int) { f->AbrirAyuda(); });
    def("mEsquemasEjemplo", [this](int) { Navegar(SitioEjemplos()); });
    def("mPandrelCom", [this](int) { Navegar(SitioAutor()); });
    def("mRamifloxiaWWW", [this](int) { Navegar(SitioWeb()); });
    def("mInstalar", none);
    def("mAcercaDe", show("ab", 0, false), window("ab"));
}

// Makes the line entries behave like radio buttons: the one whose type matches is marked and the
// others are cleared, and a type not in the table clears them all. setChecked does not emit
// triggered, so no line command runs from here. Entries that do not exist yet are skipped.
void MenuCommands::CheckLineMenu(int LineType)
{
    for (const rf::render::LineStyleCommand &c : rf::render::LineStyleCommands())
        if (QAction *a = Item(QString::fromLatin1(c.menuItem)))
            a->setChecked(c.tipoLinea == LineType);
}

void MenuCommands::MenusVisibles(int Val)
{
    const bool on = Val != 0;
    // mSeleOpt and mThSize are not listed, so their titles keep the visibility that Install gave
    // them.
    for (const char *n : {"mArchivo", "mEsquema", "mFormato", "mSombras", "mFondo", "mAyuda", "mAjustes", "mFont"})
        if (QMenu *m = Menu(QString::fromLatin1(n)))
            m->menuAction()->setVisible(on);
}

// Waits while the program goes on handling events, in slices of at most 50 ms; 1.5 becomes 1500
// ms. Clicks and timers are served meanwhile, so the caller's state may have changed on return.
// Zero or a negative time returns without handling events.
void MenuCommands::BKWait(double HowManySecs)
{
    const QDateTime until = QDateTime::currentDateTime().addMSecs(qint64(HowManySecs * 1000.0));
    while (QDateTime::currentDateTime() < until)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

qint32 MenuCommands::Navegar(const QString &URL)
{
    // Guarded because the notice may be due after the window has closed; the callback then finds
    // null and does nothing.
    QPointer<QWidget> form(m_host->Window());
    // Parsed with the same arguments as in Abrir, so the address in the notice is the one that was
    // tried. Text without a scheme can be taken as a local file.
    const QUrl url = QUrl::fromUserInput(URL, QString(), QUrl::AssumeLocalFile);
    // The address as the user knows it: a file by its path.
    const QString shown = url.isLocalFile() ? QDir::toNativeSeparators(url.toLocalFile()) : URL;
    // The answer may come seconds later, while the user is busy elsewhere
    // (typing, dragging a box): the notice waits beside the windows and
    // takes neither the keys nor the mouse meant for them.
    return Abrir(URL, [form, shown] {
        if (!form)
            return;
        rf::MsgBoxModeless(modIdioma::LeerMensaje(QStringLiteral("noopen")).replace(QLatin1String("%1"), shown),
                           rf::MsgExclamation, modIdioma::LeerMensaje(QStringLiteral("c6")), form);
    });
}

// Returns 33 when the desktop took the address and 2 when it did not. 33 does not promise that
// anything opened, since a failure found later is reported only through nadaAbrio.
qint32 MenuCommands::Abrir(const QString &URL, std::function<void()> nadaAbrio)
{
    // A web address opens in the browser, a file with its program.
    const QUrl url = QUrl::fromUserInput(URL, QString(), QUrl::AssumeLocalFile);
    if (url.isValid() && !url.isEmpty() && m_host->AbrirEnEscritorio(url, nadaAbrio))
        return 33;
    // Reached when the address is unusable or the host refused it, so the caller hears of it at
    // once. The callback may be empty, and calling an empty std::function would throw.
    if (nadaAbrio)
        nadaAbrio();
    return 2;
}
