/*
 * Turns plug-ins into menu entries and runs them when those entries are clicked. One scan reads
 * descriptor files and gives each an entry whose tag describes a window to open; the other creates
 * an object from each plug-in library and calls its Main, during which the object can add entries
 * of its own. Every entry is made by the same routine, which stores the tag on the action, and a
 * click reads that tag back to decide what to run. The object list ties it together: a plug-in's
 * number is its position in the list plus one, and menu tags carry that number, so items must
 * never be removed or reordered. Starts made during a scan are covered by a start guard wherever a
 * library is known.
 */
#include "plugins/plugin_host.h"

#include "app/main_window.h"
#include "app/menu_styles.h"
#include "model/document_convert.h"
#include "model/idioma.h"
#include "model/propstring.h"
#include "platform/dispatch.h"
#include "platform/ini_file.h"
#include "platform/message_service.h"
#include "plugins/plugin_folder.h"
#include "plugins/plugin_window.h"
#include "plugins/start_guard.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QPixmap>

#include <algorithm>

namespace rf::plugins {

namespace {

constexpr int kMaxValue = 254;

// One value of a descriptor: trimmed, at most 254 characters, empty when
// absent.
QString Leer(const QString &path, const char *section, const char *key)
{
    return IniFile::read(path, QString::fromLatin1(section), QString::fromLatin1(key)).trimmed().left(kMaxValue);
}

// The picture a plug-in handed for its menu entry.
QIcon IconOf(const QVariant &image)
{
    // The type must match exactly: canConvert alone would also admit values that merely convert to
    // an icon. Anything other than an icon, pixmap or image, an empty variant included, gives a
    // null icon.
    if (image.canConvert<QIcon>() && image.metaType() == QMetaType::fromType<QIcon>())
        return image.value<QIcon>();
    if (image.metaType() == QMetaType::fromType<QPixmap>())
        return QIcon(image.value<QPixmap>());
    if (image.metaType() == QMetaType::fromType<QImage>())
        return QIcon(QPixmap::fromImage(image.value<QImage>()));
    return QIcon();
}

} // namespace

// The parent and the object name together are how Of finds the host again, so both must stay as
// they are; being a child, the host is destroyed with the form.
PluginHost::PluginHost(Form1 &form) : QObject(&form), m_form(form)
{
    setObjectName(QStringLiteral("PluginHost"));
}

PluginHost *PluginHost::Of(Form1 &form)
{
    return form.findChild<PluginHost *>(QStringLiteral("PluginHost"), Qt::FindDirectChildrenOnly);
}

// An object destroyed in the meantime stays in the result as nullptr, so that the positions of the
// others still match their plug-in numbers.
QList<QObject *> PluginHost::Objects() const
{
    QList<QObject *> out;
    for (const QPointer<QObject> &o : m_objects)
        out << o.data();
    return out;
}

// The property holds a copy of the list, not a view of it, so this has to run again after each
// append to m_objects.
void PluginHost::PublicarObjetos()
{
    QVariantList list;
    for (const QPointer<QObject> &o : m_objects)
        list << QVariant::fromValue<QObject *>(o.data());
    m_form.setProperty("plugObj", list);
}

QAction *PluginHost::Elemento(const QString &array, int index) const
{
    return m_form.MenuItem(Dispatch::arrayElementName(array, index));
}

// Element 0 must already exist and sit in a menu: it shows where the array lives, and new elements
// join that menu. If either is missing, error 340 is thrown and nothing has been added.
int PluginHost::NuevoElemento(const QString &array, const QString &caption, const QString &tag)
{
    QAction *first = Elemento(array, 0);
    if (!first)
        throw DispatchError(340, QStringLiteral("Control array element doesn't exist"), array);
    QMenu *menu = nullptr;
    // An action can be attached to other widgets as well, such as a tool bar, so the first one
    // that is a menu is picked.
    for (QObject *o : first->associatedObjects())
        if ((menu = qobject_cast<QMenu *>(o)))
            break;
    if (!menu)
        throw DispatchError(340, QStringLiteral("Control array element doesn't exist"), array);
    int last = 0;
    // Counts up to the first gap, so indexes are expected to be consecutive: with elements 0, 1
    // and 2 present, last ends at 2 and the new element gets 3.
    while (Elemento(array, last + 1))
        ++last;
    const int index = last + 1;
    QAction *after = Elemento(array, last);
    auto *a = new QAction(caption, menu);
    a->setObjectName(Dispatch::arrayElementName(array, index));
    a->setProperty("Tag", tag);
    a->setVisible(true);
    a->setEnabled(true);
    // After the array's current last element.
    const QList<QAction *> actions = menu->actions();
    const qsizetype pos = actions.indexOf(after);
    // Qt inserts before a given action, so the successor of the last element is the anchor. With
    // no successor, or when the element is not in this menu (position -1), the entry goes to the
    // end.
    if (pos >= 0 && pos + 1 < actions.size())
        menu->insertAction(actions[pos + 1], a);
    else
        menu->addAction(a);
    // The array name and index are captured by value because they outlive this call. The tag is
    // not captured: the click handlers read it from the action each time. Passing this as context
    // ends the connection with the host.
    connect(a, &QAction::triggered, this, [this, array, index] {
        if (array == QLatin1String("mCPlug"))
            mCPlug_Click(index);
        else if (array == QLatin1String("mEPlug"))
            mEPlug_Click(index);
        else
            mHlpMnu_Click(index);
    });
    return index;
}

void PluginHost::AddPluginMenu(qint32 lPID, const QString &sCaption, const QString &sFunction,
                               const QVariant &hImage)
{
    // For plug-in 3 and the function Show the tag becomes "!0003Show". LlamarPlugin cuts it at
    // fixed positions, so the mark and the width of four must not change on one side only.
    NuevoElemento(QStringLiteral("mCPlug"), sCaption,
                  QStringLiteral("!") + m_form.ZPad(lPID, 4) + sFunction);
    // The picture shows only with the enhanced menu style, through its
    // menu component.
    if (m_form.get_eMenu())
        if (ctxHookMenu *xp = rf::menus::XpMenu(m_form))
            xp->SetBitmapByCaption(sCaption, QVariant::fromValue(IconOf(hImage)));
}

void PluginHost::AddExportMenu(qint32 lPID, const QString &sCaption, const QString &sFunction)
{
    NuevoElemento(QStringLiteral("mEPlug"), sCaption, QStringLiteral("!") + m_form.ZPad(lPID, 4) + sFunction);
    // The separator is made visible once there is an entry for it to set apart; repeating this for
    // later entries changes nothing.
    if (QAction *sep = m_form.MenuItem(QStringLiteral("mSep15")))
        sep->setVisible(true);
}

void PluginHost::AddHelpMenu(qint32 lPID, const QString &sCaption, const QString &sFunction)
{
    NuevoElemento(QStringLiteral("mHlpMnu"), sCaption, QStringLiteral("!") + m_form.ZPad(lPID, 4) + sFunction);
    if (QAction *sep = m_form.MenuItem(QStringLiteral("mSep19")))
        sep->setVisible(true);
}

// Called once at the end of a scan with the collected names, so the user gets at most one message
// of each sort instead of one per library.
void PluginHost::SayWhatWasSkipped(const QStringList &libraries, const QStringList &unmarked)
{
    if (!libraries.isEmpty())
        MsgBox(modIdioma::LeerMensaje(QStringLiteral("plugskipped"))
                   .replace(QLatin1String("%1"), libraries.join(QLatin1String(", "))),
               MsgExclamation, modIdioma::LeerMensaje(QStringLiteral("c6")), &m_form);
    if (!unmarked.isEmpty())
        MsgBox(modIdioma::LeerMensaje(QStringLiteral("plugnomark"))
                   .replace(QLatin1String("%1"), unmarked.join(QLatin1String(", ")))
                   .replace(QLatin1String("%2"), StartGuard::MarkFolder()),
               MsgExclamation, modIdioma::LeerMensaje(QStringLiteral("c6")), &m_form);
}

void PluginHost::ComprobarPlugins()
{
    QStringList skipped;
    QStringList unmarked;
    const QDir dir(PluginFolder());
    if (!dir.exists())
        return;
    // The control files, "*.qzp" in any letter case, in the order of their
    // names without regard to case. Picked from the plain listing: a name
    // filter would build a pattern matcher at every start.
    QStringList files;
    for (const QString &name : dir.entryList(QDir::Files))
        if (name.endsWith(QLatin1String(".qzp"), Qt::CaseInsensitive))
            files << name;
    // Names that differ only in case, such as "A.qzp" and "a.qzp" on a case-sensitive file system,
    // compare equal at first; the plain comparison then puts "A.qzp" ahead, so the menu order is
    // the same at every start.
    std::sort(files.begin(), files.end(), [](const QString &a, const QString &b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    for (const QString &name : files) {
        const QString path = dir.filePath(name);
        QString tag;
        // These keys are the ones AbrirVentana reads back from the tag, so a key renamed here must
        // be renamed there too.
        tag = prop::PonerPropiedad(tag, QStringLiteral("id"), Leer(path, "main", "id"));
        tag = prop::PonerPropiedad(tag, QStringLiteral("ontop"), Leer(path, "params", "ontop"));
        tag = prop::PonerPropiedad(tag, QStringLiteral("left"), Leer(path, "params", "left"));
        tag = prop::PonerPropiedad(tag, QStringLiteral("top"), Leer(path, "params", "top"));
        tag = prop::PonerPropiedad(tag, QStringLiteral("width"), Leer(path, "params", "width"));
        tag = prop::PonerPropiedad(tag, QStringLiteral("height"), Leer(path, "params", "height"));
        // The entry is made before the start check, so a descriptor whose automatic start is left
        // out can still be opened from the menu.
        const int i = NuevoElemento(QStringLiteral("mCPlug"), Leer(path, "main", "name"), tag);
        if (Leer(path, "params", "runatstart") == QLatin1String("1")) {
            // The control's library is guarded as a plug-in library is.
            const QString library = FindControlLibrary(Leer(path, "main", "id"));
            // No library in the plug-in folder lists this control, so there is no file to guard
            // and the window is opened directly.
            if (library.isEmpty()) {
                mCPlug_Click(i);
            } else if (StartGuard::SkipAtStart(library)) {
                skipped << QFileInfo(library).fileName();
            } else if (const StartGuard starting(library); !starting.Marked()) {
                unmarked << QFileInfo(library).fileName();
            } else {
                // The guard declared in the condition above lives until the end of the whole if
                // statement, this branch included, so it still covers the click. Moving the click
                // behind the statement would run it without the guard.
                mCPlug_Click(i);
            }
        }
    }
    SayWhatWasSkipped(skipped, unmarked);
}

void PluginHost::ComprobarPlugins2()
{
    QStringList skipped;
    QStringList unmarked;
    for (const QString &path : PluginLibraries()) {
        // This reads metadata only, so none of the library's code runs before the guard below is
        // in place.
        const QString progId = ProgIdOf(GetVersionStrings(path).ProductName);
        if (progId.isEmpty())
            continue;  // not a plug-in: skipped without a message
        // A library in whose start the last run ended is left out once.
        if (StartGuard::SkipAtStart(path)) {
            skipped << QFileInfo(path).fileName();
            m_form.Logd(QStringLiteral("plugin skipped: ") + QFileInfo(path).fileName());
            continue;
        }
        // Without its mark a crash in the library would go unnoticed at
        // every later start: it is left out of this one instead.
        const StartGuard starting(path);
        if (!starting.Marked()) {
            unmarked << QFileInfo(path).fileName();
            m_form.Logd(QStringLiteral("plugin skipped: ") + QFileInfo(path).fileName());
            continue;
        }
        QObject *obj = CreateObject(path, progId, nullptr);
        if (!obj) {
            m_form.Logd(QStringLiteral("plugin not created: ") + QFileInfo(path).fileName());
            continue;
        }
        // An object without a parent is adopted by the host and destroyed with it; one that
        // already has a parent is left to that owner.
        if (!obj->parent())
            obj->setParent(this);
        // Listed and published before Main runs, because Main may already add menu entries under
        // its number or look at the published list. Libraries left out or not created use up no
        // number: if the second of three fails, the third becomes plug-in 2.
        m_objects << obj;
        PublicarObjetos();
        const qint32 n = qint32(m_objects.size());
        // What goes wrong inside Main stays with the plug-in.
        try {
            // A plug-in whose Main throws stays in the list with its number, and entries it added
            // before that keep working.
            Dispatch::call(obj, QStringLiteral("Main"), {QVariant::fromValue<QObject *>(&m_form), n},
                           CallKind::Method);
        } catch (...) {
        }
    }
    SayWhatWasSkipped(skipped, unmarked);
}

// Element 0 is only the array's anchor and is ignored. The first character of the tag decides:
// "!0002Show" calls a method of plug-in 2, while a tag starting with "id=" opens a window.
void PluginHost::mCPlug_Click(int Index)
{
    QAction *a = Elemento(QStringLiteral("mCPlug"), Index);
    if (!a || Index < 1)
        return;
    const QString tag = a->property("Tag").toString();
    if (tag.startsWith(QLatin1Char('!')))
        LlamarPlugin(tag);
    else
        AbrirVentana(tag);
}

void PluginHost::mEPlug_Click(int Index)
{
    // Entries this class adds here come from library plug-ins only, so there is no descriptor case
    // to tell apart as in mCPlug_Click.
    if (QAction *a = Elemento(QStringLiteral("mEPlug"), Index); a && Index >= 1)
        LlamarPlugin(a->property("Tag").toString());
}

void PluginHost::mHlpMnu_Click(int Index)
{
    if (QAction *a = Elemento(QStringLiteral("mHlpMnu"), Index); a && Index >= 1)
        LlamarPlugin(a->property("Tag").toString());
}

void PluginHost::LlamarPlugin(const QString &tag)
{
    // For "!0002Show" the four characters after the mark give 2 and the rest from position 5 gives
    // "Show", which is called on m_objects[1].
    const int n = int(LeadingNumber(tag.mid(1, 4)));
    const QString method = tag.mid(5);
    int number = 0;
    QString description;
    try {
        // Covers a number outside the list and an object destroyed since. Throwing inside the try
        // sends both through the same message as an error raised by the plug-in itself.
        if (n < 1 || n > m_objects.size() || !m_objects[n - 1])
            throw DispatchError(9, QStringLiteral("Subscript out of range"));
        Dispatch::call(m_objects[n - 1], method, {}, CallKind::Method);
        return;
    } catch (const DispatchError &e) {
        number = e.number;
        description = e.description;
    } catch (const std::exception &e) {
        number = 440;
        description = QString::fromLocal8Bit(e.what());
    } catch (...) {
        number = 440;
        description = QStringLiteral("Automation error");
    }
    using modIdioma::LeerMensaje;
    // Reached only after a failure, since success returns above. The text has four lines: a
    // heading, the plug-in number, the error number and its description.
    const QString text = LeerMensaje(QStringLiteral("m9")) + QLatin1Char('\n') + LeerMensaje(QStringLiteral("m10"))
                         + QLatin1Char(' ') + QString::number(n) + QLatin1Char('\n')
                         + LeerMensaje(QStringLiteral("m11")) + QLatin1Char(' ') + QString::number(number)
                         + QLatin1Char('\n') + LeerMensaje(QStringLiteral("m12")) + QLatin1Char(' ') + description;
    MsgBox(text, MsgCritical, LeerMensaje(QStringLiteral("c6")), &m_form);
}

// Each call makes a new window, even for a tag opened before. The control's id and the geometry
// are set before CargarPlugin, which comes last.
QWidget *PluginHost::AbrirVentana(const QString &tag)
{
    auto *pg = new PluginWindow(m_form);
    pg->show();
    pg->setDireccion(prop::LeerPropiedad(tag, QStringLiteral("id")));
    auto px = [&tag](const char *key) { return int(LeadingNumber(prop::LeerPropiedad(tag, QString::fromLatin1(key)))); };
    pg->resize(px("width"), px("height"));
    pg->move(px("left"), px("top"));
    if (prop::LeerPropiedad(tag, QStringLiteral("ontop")) == QLatin1String("1"))
        pg->SetOnTop();
    pg->CargarPlugin();
    return pg;
}

PluginHost &PluginWindowServices::HostOf(Form1 &form)
{
    // A new host is a child of the form, so the reference stays valid as long as the form keeps
    // it, and the next call finds the same one. Scans and menu requests must share a host, as the
    // plug-in number in a tag indexes that host's own list.
    PluginHost *host = PluginHost::Of(form);
    return host ? *host : *new PluginHost(form);
}

void PluginWindowServices::ComprobarPlugins(Form1 &form)
{
    HostOf(form).ComprobarPlugins();
}

void PluginWindowServices::ComprobarPlugins2(Form1 &form)
{
    HostOf(form).ComprobarPlugins2();
}

void PluginWindowServices::AddPluginMenu(Form1 &form, qint32 lPID, const QString &sCaption, const QString &sFunction,
                                         const QVariant &hImage)
{
    HostOf(form).AddPluginMenu(lPID, sCaption, sFunction, hImage);
}

void PluginWindowServices::AddExportMenu(Form1 &form, qint32 lPID, const QString &sCaption, const QString &sFunction)
{
    HostOf(form).AddExportMenu(lPID, sCaption, sFunction);
}

void PluginWindowServices::AddHelpMenu(Form1 &form, qint32 lPID, const QString &sCaption, const QString &sFunction)
{
    HostOf(form).AddHelpMenu(lPID, sCaption, sFunction);
}

} // namespace rf::plugins
