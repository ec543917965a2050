/*
 * Gives a window's menus one of two looks. The first is a style sheet on the menu bar, which
 * ctxHookMenu builds from its colour fields and rebuilds in each setter; DibujarIconosXP adds the
 * icons. The second starts in DibujarIconosMenus, which fills the ModMenu globals before
 * InitMenuIcons records the entries and sets a MenuRenderer on each menu to size and paint them.
 * Both per-window helpers are children of the window, found again by object name, so repeated
 * set-up makes no second one. The ModMenu globals are shared by all windows. CrearMenuMejorado
 * must run before DibujarIconosXP, which returns at once without its helper.
 */
#include "app/menu_styles.h"

#include "controls/visual_styles.h"
#include "graphics/surface.h"
#include "model/common_color.h"
#include "platform/dispatch.h"
#include "platform/rounding.h"

#include <QAction>
#include <QIcon>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QStyleOptionMenuItem>

#include <cmath>
#include <functional>

namespace {

// With the high bit set, the low bits are a system colour index instead of an RGB value: index 13
// becomes 0x8000000D.
constexpr qint32 kSys = qint32(0x80000000u);

QColor Ole(qint32 colour)
{
    return rf::OleColorToQColor(colour);
}

// A system colour by its index, from the running style.
QColor SysColor(int index)
{
    return Ole(kSys | index);
}

enum SysIndex : int {
    kMenu = 4,
    kWindow = 5,
    kMenuText = 7,
    kHighlight = 13,
    kHighlightText = 14,
    kBtnShadow = 16,
    kGrayText = 17,
    kBtnHighlight = 20,
    k3DDkShadow = 21,
    k3DLight = 22,
};

qint32 ToOle(const QColor &c)
{
    return qint32(common::ToOleColor(c));
}

// The entry's Tag read as a number; false when it holds none.
bool TagNumber(const QAction *a, double *n)
{
    // The number may be written even when the result is false, so callers must test the result
    // first. A text such as "inf" parses but is refused by the finite check.
    if (!a)
        return false;
    const QString tag = a->property("Tag").toString().trimmed();
    if (tag.isEmpty())
        return false;
    bool ok = false;
    *n = tag.toDouble(&ok);
    return ok && std::isfinite(*n);
}

// Splits at the first tab and drops whatever follows a second one: "Open", tab, "Ctrl+O", tab, "x"
// gives the caption "Open" and the shortcut "Ctrl+O". Recording, measuring and drawing all split
// through here, so their captions stay comparable.
QString CaptionOf(const QString &text, QString *accel)
{
    const int tab = int(text.indexOf(QLatin1Char('\t')));
    if (tab < 0) {
        *accel = QString();
        return text;
    }
    const int second = int(text.indexOf(QLatin1Char('\t'), tab + 1));
    *accel = second < 0 ? text.mid(tab + 1) : text.mid(tab + 1, second - tab - 1);
    return text.left(tab);
}

// Depth first: an entry comes before the entries of its own submenu, and hidden entries and
// separators are included.
void AddEntries(const QMenu *menu, QList<QAction *> &out)
{
    for (QAction *a : menu->actions()) {
        out << a;
        if (a->menu())
            AddEntries(a->menu(), out);
    }
}

// The edge rings of the system's edge drawing. Rectangles here include
// their left and top and exclude their right and bottom. A ring asked both
// raised and sunken at once is not drawn, as the system does.
enum EdgeFlag : int { kRaisedOuter = 1, kSunkenOuter = 2, kRaisedInner = 4, kSunkenInner = 8 };

void Ring(QPainter &p, int l, int t, int r, int b, const QColor &lt, const QColor &rb)
{
    // An empty rectangle draws nothing. DrawEdge relies on this when shrinking a thin rectangle by
    // one pixel per side leaves no inner ring.
    if (r - l < 1 || b - t < 1)
        return;
    p.setPen(lt);
    // The first colour stops one pixel short, so the second colour owns the top right and bottom
    // left corners. For 0,0,20,20 the top line covers x 0 to 18, while the right line fills column
    // 19 from y 0 to 19.
    p.drawLine(l, t, r - 2, t);
    p.drawLine(l, t, l, b - 2);
    p.setPen(rb);
    p.drawLine(l, b - 1, r - 1, b - 1);
    p.drawLine(r - 1, t, r - 1, b - 1);
}

// Bits 1 and 2 choose the outer ring, bits 4 and 8 the inner one, which lies one pixel further in.
// A pair with both bits set matches no case, so that ring is left out.
void DrawEdge(QPainter &p, int l, int t, int r, int b, int flags)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    switch (flags & 3) {
    case kRaisedOuter: Ring(p, l, t, r, b, SysColor(k3DLight), SysColor(k3DDkShadow)); break;
    case kSunkenOuter: Ring(p, l, t, r, b, SysColor(kBtnShadow), SysColor(kBtnHighlight)); break;
    default: break;
    }
    switch (flags & 12) {
    case kRaisedInner: Ring(p, l + 1, t + 1, r - 1, b - 1, SysColor(kBtnHighlight), SysColor(kBtnShadow)); break;
    case kSunkenInner: Ring(p, l + 1, t + 1, r - 1, b - 1, SysColor(k3DDkShadow), SysColor(k3DLight)); break;
    default: break;
    }
    p.restore();
}

// Types 0 and 1 set both bits of one pair and so draw no edge at all: type 0 gives 4 | 8 = 12,
// which falls to the default in DrawEdge. Type 2 gives 1 | 4 and draws two raised rings. Unknown
// types also draw nothing.
int EdgeFlagsOf(qint32 edgeType)
{
    switch (edgeType) {
    case 0: return kRaisedInner | kSunkenInner;
    case 1: return kRaisedOuter | kSunkenOuter;
    case 2: return kRaisedOuter | kRaisedInner;
    case 3: return kRaisedInner;
    case 4: return kRaisedOuter;
    case 5: return kSunkenOuter | kSunkenInner;
    case 6: return kSunkenInner;
    default: return 0;
    }
}

// The records of one window's classic menus, and the renderer on them.
class Records : public QObject
{
public:
    explicit Records(QMainWindow &form) : QObject(&form), form(&form)
    {
        // RecordsOf finds the object by this name, so the two strings must stay equal.
        setObjectName(QStringLiteral("ModMenu"));
        renderer = new ModMenu::MenuRenderer(this);
        // QWidget::setStyle does not take ownership of a style, so the renderer is tied to the
        // records and is destroyed with them.
        renderer->setParent(this);
    }

    // Gives null for an action without a record, which the renderer takes as the sign to use the
    // base style. The pointer goes into the vector, so a later Add may invalidate it.
    const ModMenu::BBMenu *Of(const QAction *a) const
    {
        const auto it = index.find(a);
        return it == index.end() ? nullptr : &list[it->second];
    }

    void Add(const ModMenu::BBMenu &r)
    {
        // The position is taken before the push, so it is the index of the new record. Adding the
        // same handle twice keeps both records in the list, but the lookup then finds the later
        // one.
        index[r.handle] = list.size();
        list.push_back(r);
    }

    QPointer<QMainWindow> form;
    std::vector<ModMenu::BBMenu> list;
    // Holds positions and not pointers, because the vector may move its records as it grows.
    std::map<const QAction *, size_t> index;
    ModMenu::MenuRenderer *renderer = nullptr;
};

Records *RecordsOf(const QObject &form)
{
    return form.findChild<Records *>(QStringLiteral("ModMenu"), Qt::FindDirectChildrenOnly);
}

// Searches the whole tree below the object, unlike RecordsOf and XpMenu, which look at direct
// children. Gives null when there is no such label.
QLabel *Named(const QObject &form, const char *name)
{
    return form.findChild<QLabel *>(QString::fromLatin1(name));
}

} // namespace

// ------------------------------------------------------------ ctxHookMenu

ctxHookMenu::ctxHookMenu(QMainWindow &owner) : QObject(&owner), m_owner(&owner)
{
    // XpMenu looks for this name among the window's direct children.
    setObjectName(QStringLiteral("xpmenu"));
    Apply();
}

qint32 ctxHookMenu::GetSelBackColor() const
{
    return ToOle(mdXpThemeSupport::EnhancedSelectionColor());
}

// Takes an image, pixmap or icon; a variant of another type leaves the image null and so clears
// the entry's icon. Something other than an action raises error 13.
void ctxHookMenu::SetBitmap(QObject *entry, const QVariant &picture, qint32 maskColour)
{
    auto *a = qobject_cast<QAction *>(entry);
    if (!a)
        throw rf::DispatchError(13, QStringLiteral("Type mismatch"), QStringLiteral("SetBitmap"));
    QImage img;
    if (picture.metaType() == QMetaType::fromType<QImage>())
        img = picture.value<QImage>();
    else if (picture.metaType() == QMetaType::fromType<QPixmap>())
        img = picture.value<QPixmap>().toImage();
    else if (picture.metaType() == QMetaType::fromType<QIcon>())
        img = picture.value<QIcon>().pixmap(16, 16).toImage();
    if (img.isNull()) {
        a->setIcon(QIcon());
        return;
    }
    // The loop below reads each pixel as one 32-bit ARGB value, and the transparent result needs
    // an alpha channel, so the format is fixed first.
    img = img.convertToFormat(QImage::Format_ARGB32);
    const QColor m = Ole(maskColour);
    const QRgb mask = qRgb(m.red(), m.green(), m.blue());
    for (int y = 0; y < img.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        // The alpha byte is forced to full before comparing, so colour alone decides the match. A
        // matching pixel becomes 0, which is fully transparent.
        for (int x = 0; x < img.width(); ++x)
            if ((line[x] | 0xFF000000u) == mask)
                line[x] = 0;
    }
    a->setIcon(QIcon(QPixmap::fromImage(img)));
}

void ctxHookMenu::SetBitmapByCaption(const QString &caption, const QVariant &picture)
{
    if (!m_owner)
        return;
    // The comparison uses the whole action text, including any mnemonic mark or tabbed shortcut.
    // Every entry with that text gets the picture, since the loop does not stop at the first.
    for (QAction *a : rf::menus::MenuEntries(*m_owner))
        if (!a->isSeparator() && a->text() == caption) {
            // A picture with its own transparency needs no mask colour.
            if (picture.metaType() == QMetaType::fromType<QIcon>()) {
                a->setIcon(picture.value<QIcon>());
                continue;
            }
            SetBitmap(a, picture, 0xFF00FF);
        }
}

void ctxHookMenu::setMenuDrawStyle(int v)
{
    // Style 2 is the one that produces a sheet. Any other value makes Apply() set an empty sheet,
    // which takes the look off again.
    m_menuDrawStyle = v;
    Apply();
}

void ctxHookMenu::setSelectDisabled(bool v)
{
    m_selectDisabled = v;
    Apply();
}

void ctxHookMenu::setUserSideBarColour(qint32 v)
{
    m_sideBar = v;
    Apply();
}

void ctxHookMenu::setUserSelectedMenuBackColour(qint32 v)
{
    m_selBack = v;
    Apply();
}

void ctxHookMenu::setUserSelectedMenuBorderColour(qint32 v)
{
    m_selBorder = v;
    Apply();
}

void ctxHookMenu::setUserTopMenuBackColour(qint32 v)
{
    m_topBack = v;
    Apply();
}

void ctxHookMenu::setUserMenuBorderColour(qint32 v)
{
    m_menuBorder = v;
    Apply();
}

QString ctxHookMenu::StyleSheet() const
{
    if (m_menuDrawStyle != 2)
        return QString();
    // System colour numbers are resolved through the running style now, so
    // the look follows the platform's colours; fonts and metrics stay the
    // style's own.
    const QString side = Ole(m_sideBar).name();
    // The colours are written into the sheet as fixed #rrggbb text, so a changed system colour
    // shows after the next Apply().
    const QString selBack = Ole(m_selBack).name();
    const QString selBorder = Ole(m_selBorder).name();
    const QString top = Ole(m_topBack).name();
    const QString border = Ole(m_menuBorder).name();
    const QString text = SysColor(kMenuText).name();
    const QString grey = SysColor(kGrayText).name();
    // The placeholders follow the argument order at the end: 1 bar background, 2 and 3 selection
    // fill and border, 4 menu background, 5 menu border and separator, 6 text, 7 disabled text.
    // The transparent borders reserve the pixel that the selected border uses, so entries do not
    // shift when highlighted.
    QString sheet = QStringLiteral(
                        "QMenuBar { background-color: %1; }"
                        "QMenuBar::item { background: transparent; padding: 3px 7px; border: 1px solid transparent; }"
                        "QMenuBar::item:selected { background-color: %2; border: 1px solid %3; }"
                        "QMenuBar::item:pressed { background-color: %4; border: 1px solid %5; }"
                        "QMenu { background-color: %4; border: 1px solid %5; padding: 2px; }"
                        "QMenu::item { color: %6; background: transparent; border: 1px solid transparent;"
                        " padding: 3px 26px 3px 6px; }"
                        "QMenu::item:selected { background-color: %2; border: 1px solid %3; }"
                        "QMenu::item:disabled { color: %7; }"
                        "QMenu::icon { padding-left: 4px; }"
                        "QMenu::icon:checked { background-color: %2; border: 1px solid %3; }"
                        "QMenu::separator { height: 1px; background: %5; margin: 3px 4px 3px 30px; }")
                        .arg(top, selBack, selBorder, side, border, text, grey);
    // Without this rule a disabled entry under the pointer would take the normal selection fill
    // and border. It names both states, so it outranks the rule for selected entries.
    if (!m_selectDisabled)
        sheet += QStringLiteral("QMenu::item:disabled:selected { background: transparent;"
                                " border: 1px solid transparent; }");
    return sheet;
}

void ctxHookMenu::Apply()
{
    if (!m_owner)
        return;
    // The menus are children of the bar (or of their parent menus), so the
    // sheet on the bar reaches every one of them.
    if (auto *bar = qobject_cast<QMenuBar *>(m_owner->menuWidget()))
        bar->setStyleSheet(StyleSheet());
}

// ------------------------------------------------------------ ModMenu

namespace ModMenu {

qint32 MenuEdgeType = 0;
qint16 MenuItemHeight = 0;
qint16 MenuIconWidth = 0;
qint16 MenuIconHeight = 0;
// A guarded pointer: it turns null when the label is destroyed, and the painting code tests it
// before use.
QPointer<QLabel> MenuIconStrip;
// In these four colours 0 means not chosen yet, so InitMenuIcons replaces it with a default. Plain
// black therefore cannot be chosen by setting 0 before set-up.
qint32 MenuBackColor = 0;
qint32 MenuSelBackColor = 0;
qint32 MenuTextColor = 0;
qint32 MenuSelTextColor = 0;

void InitMenuIcons(QMainWindow &form)
{
    // Set-up happens once per window. Entries added to a menu later have no record and are drawn
    // by the base style.
    if (RecordsOf(form))
        return;
    auto *bar = qobject_cast<QMenuBar *>(form.menuWidget());
    if (!bar)
        return;
    auto *records = new Records(form);
    QList<QMenu *> menus;
    // Menu-bar items stay as they are; every entry of the menus under them,
    // hidden ones included, gets its record. In Qt the entry is the item
    // itself, so each record is paired with its own entry.
    std::function<void(QMenu *)> walk = [&](QMenu *menu) {
        // Menus are collected during the walk because a style set on one widget does not pass to
        // its children; each submenu needs the renderer set on it directly.
        menus << menu;
        for (QAction *a : menu->actions()) {
            BBMenu r;
            r.Caption = CaptionOf(a->text(), &r.KeyAccel);
            // The menu shows an entry's shortcut after a tab, as the text
            // after the tab of a system menu item.
            if (r.KeyAccel.isEmpty() && !a->text().contains(QLatin1Char('\t')))
                r.KeyAccel = a->shortcut().toString(QKeySequence::NativeText);
            r.handle = a;
            r.ParentHandle = menu;
            r.vbMenuID = a;
            records->Add(r);
            if (a->menu())
                walk(a->menu());
        }
    };
    // Bar items get records too, but the renderer is set on the menus alone, so the bar keeps its
    // own drawing.
    for (QAction *top : bar->actions()) {
        BBMenu r;
        r.Caption = CaptionOf(top->text(), &r.KeyAccel);
        r.handle = top;
        r.vbMenuID = top;
        records->Add(r);
        if (top->menu())
            walk(top->menu());
    }
    if (!records->list.empty())
        for (QMenu *m : menus)
            m->setStyle(records->renderer);

    // The defaults are stored as plain RGB values and come before the strip is recoloured, because
    // that step reads MenuBackColor.
    if (MenuBackColor == 0)
        MenuBackColor = ToOle(SysColor(kMenu));
    if (MenuSelBackColor == 0)
        MenuSelBackColor = ToOle(SysColor(kHighlight));
    if (MenuTextColor == 0)
        MenuTextColor = ToOle(SysColor(kMenuText));
    if (MenuSelTextColor == 0)
        MenuSelTextColor = 0xFFFFFF;

    // The strip's transparent magenta becomes the menu colour.
    if (MenuIconStrip && !MenuIconStrip->pixmap().isNull()) {
        // The recoloured strip goes back into the label itself, and GetIcnPicture reads the same
        // label by name. DibujarIconosXP masks on magenta, so for the same window it has to run
        // before this step to get transparent icons.
        QImage strip = MenuIconStrip->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
        const QRgb back = Ole(MenuBackColor).rgb();
        const int width = strip.width();
        const int height = strip.height();
        for (int y = 0; y < height; ++y) {
            auto *line = reinterpret_cast<QRgb *>(strip.scanLine(y));
            for (QRgb *p = line, *end = line + width; p != end; ++p)
                if ((*p & 0xFFFFFFu) == 0xFF00FFu)
                    *p = back;
        }
        MenuIconStrip->setPixmap(QPixmap::fromImage(strip));
    }
}

std::vector<BBMenu> MenuRecords(const QMainWindow &form)
{
    const Records *r = RecordsOf(form);
    return r ? r->list : std::vector<BBMenu>();
}

bool IsHooked(const QMenu *menu)
{
    return menu && dynamic_cast<MenuRenderer *>(menu->style()) != nullptr;
}

MenuRenderer::MenuRenderer(QObject *records) : m_records(records) {}

QSize MenuRenderer::sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                                     const QWidget *widget) const
{
    const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
    // The renderer holds its records as a plain QObject, since Records is local to this file; the
    // constructor of Records is what passes it in.
    auto *records = static_cast<Records *>(m_records.data());
    const auto *menu = qobject_cast<const QMenu *>(widget);
    if (type != CT_MenuItem || !item || !records || !menu || item->menuItemType == QStyleOptionMenuItem::Separator)
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    // The entry this measurement is for: the one with that text and a record.
    QString accel;
    const QString caption = CaptionOf(item->text, &accel);
    const BBMenu *record = nullptr;
    // No position is known while measuring, so the entry is matched by caption. Entries sharing a
    // caption do no harm, because the record only shows that one exists and the size comes from
    // the text.
    for (const QAction *a : menu->actions()) {
        QString unused;
        if (CaptionOf(a->text(), &unused) == caption && (record = records->Of(a)))
            break;
    }
    if (!record)
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    // The caption "--" stands for a line, two pixels high, which DrawCaption draws as an edge.
    if (caption == QLatin1String("--"))
        return QSize(MenuIconWidth + MenuItemHeight, 2);
    const QFontMetricsF fm(records->form ? records->form->font() : item->font);
    // With icon width 16, item height 16 and a caption 50 pixels wide this gives 16 + 16 + 50 + 4
    // = 86, or 90 with a shortcut. The height is 16 + 4 = 20.
    double w = MenuIconWidth + MenuItemHeight + fm.horizontalAdvance(caption) + 4;
    // The menu adds the shortcut column's width itself; the gap before it
    // is ours.
    if (!accel.isEmpty())
        w += 4;
    return QSize(int(std::lround(w)), MenuItemHeight + 4);
}

namespace {

// What an entry's drawing depends on besides its texts.
struct EntryLook
{
    QRect R;
    bool selected, disabled, checked;
};

void DrawEntryBackground(QPainter &p, const EntryLook &e)
{
    const QRect &R = e.R;
    // Disabled wins over selected: a disabled entry under the pointer gets the plain menu colour
    // and no edge.
    if (e.selected && !e.disabled) {
        p.fillRect(R, Ole(MenuSelBackColor));
        // DrawEdge excludes its right and bottom, while QRect::right() is the last pixel inside.
        // Left plus width gives the excluded edge.
        DrawEdge(p, R.left(), R.top(), R.left() + R.width(), R.top() + R.height(), EdgeFlagsOf(MenuEdgeType));
    } else if (e.disabled) {
        p.fillRect(R, SysColor(kMenu));
    } else {
        p.fillRect(R, Ole(MenuBackColor));
    }
}

constexpr int kTextFlags = Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip;

// The shortcut, right-aligned, embossed.
void DrawShortcut(QPainter &p, const EntryLook &e, const QString &accel)
{
    const QString t = accel + QStringLiteral("    ");
    // The light copy goes down first and the grey one covers it one pixel up and left, which makes
    // the relief. A selected entry gets the grey copy alone.
    if (!e.selected) {
        p.setPen(SysColor(kHighlightText));
        p.drawText(e.R, kTextFlags | Qt::AlignRight, t);
    }
    p.setPen(SysColor(kGrayText));
    p.drawText(e.R.translated(-1, -1), kTextFlags | Qt::AlignRight, t);
}

// The caption beside the icon column, embossed when disabled; the caption
// "--" is a sunken line.
void DrawCaption(QPainter &p, const EntryLook &e, const QString &caption)
{
    const QRect &R = e.R;
    if (caption == QLatin1String("--")) {
        // In an entry two pixels high the inner ring shrinks to nothing, so the outer ring is what
        // shows: a shadow row above a highlight row.
        DrawEdge(p, R.left(), R.top(), R.left() + R.width(), R.top() + R.height(), kSunkenOuter | kRaisedInner);
        return;
    }
    QRect tr = R;
    // With an icon width of 16 the caption starts 28 pixels from the left, clear of the 20-pixel
    // icon box.
    tr.setLeft(R.left() + MenuIconWidth + 12);
    QColor c = Ole(MenuTextColor);
    if (e.selected)
        c = Ole(MenuSelTextColor);
    // Tested after the selection so that disabled decides. White is the lower copy of the relief,
    // and the grey one follows below.
    if (e.disabled)
        c = Qt::white;
    p.setPen(c);
    p.drawText(tr, kTextFlags | Qt::AlignLeft | Qt::TextShowMnemonic, caption);
    if (e.disabled) {
        p.setPen(SysColor(kGrayText));
        p.drawText(tr.translated(-1, -1), kTextFlags | Qt::AlignLeft | Qt::TextShowMnemonic, caption);
    }
}

// Icon number `n` of the strip, sunken when checked and raised when
// selected.
void DrawIcon(QPainter &p, const EntryLook &e, double n)
{
    const int l = e.R.left(), top = e.R.top();
    if (e.checked)
        DrawEdge(p, l + 1, top + 1, l + 20, top + 20, kSunkenOuter);
    // Drawn after the checked edge and over the same area, so an entry both checked and selected
    // shows the raised box alone. The picture must come last or this fill would hide it.
    if (e.selected) {
        p.fillRect(QRect(l, top, 21, 20), SysColor(kMenu));
        DrawEdge(p, l, top, l + 20, top + 20, kRaisedInner);
    }
    if (MenuIconStrip) {
        const QPixmap strip = MenuIconStrip->pixmap();
        // Cells lie side by side, each one icon width wide: with width 16, number 3 starts at x =
        // 48.
        const int sx = int(std::lround(double(MenuIconWidth) * n));
        p.drawPixmap(QPoint(l + 2, top + 2), strip, QRect(sx, 0, MenuIconWidth, MenuIconHeight));
    }
}

// The check mark of a checked entry without an icon, embossed when disabled.
void DrawCheckMark(QPainter &p, const EntryLook &e)
{
    const int l = e.R.left(), top = e.R.top();
    auto mark = [&](int dx, const QColor &c) {
        p.setPen(QPen(c, 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        const QPoint pts[3] = {{l + 6 + dx, top + 8 + dx}, {l + 8 + dx, top + 12 + dx}, {l + 12 + dx, top + 4 + dx}};
        p.drawPolyline(pts, 3);
    };
    // The white copy, one pixel down and right, has to be drawn before the grey mark that partly
    // covers it.
    if (e.disabled)
        mark(1, Qt::white);
    mark(0, e.disabled ? SysColor(kGrayText) : (e.selected ? SysColor(kHighlightText) : SysColor(kMenuText)));
}

} // namespace

void MenuRenderer::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                               const QWidget *widget) const
{
    const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
    auto *records = static_cast<Records *>(m_records.data());
    const auto *menu = qobject_cast<const QMenu *>(widget);
    const BBMenu *record = nullptr;
    // While painting, the rectangle is known, so the entry is found by position and not by
    // caption. No action at that point means no record, and the base style draws instead.
    if (element == CE_MenuItem && item && records && menu && item->menuItemType != QStyleOptionMenuItem::Separator)
        record = records->Of(menu->actionAt(item->rect.center()));
    if (!record) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    QPainter &p = *painter;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setFont(item->font);
    EntryLook look;
    look.R = item->rect;
    look.selected = item->state & State_Selected;
    look.disabled = !(item->state & State_Enabled);
    // The checked flag counts only for a checkable entry.
    look.checked = item->checkType != QStyleOptionMenuItem::NotCheckable && item->checked;
    QString accel;
    // The live caption: a caption changed after set-up (language) shows.
    const QString caption = CaptionOf(item->text, &accel);

    // The order matters: the background fills the whole rectangle, so shortcut, caption and icon
    // have to follow it.
    DrawEntryBackground(p, look);
    if (!accel.isEmpty())
        DrawShortcut(p, look, accel);
    DrawCaption(p, look, caption);
    // Icon, from the strip by the paired entry's Tag.
    double n = 0;
    // The Tag is read at each painting, so a changed Tag shows at the next one. Number 0 draws no
    // icon here and leaves room for the check mark.
    if (TagNumber(record->vbMenuID, &n) && n > 0)
        DrawIcon(p, look, n);
    else if (look.checked)
        DrawCheckMark(p, look);

    // The submenu arrow, as the system adds it to an owner-drawn entry.
    if (item->menuItemType == QStyleOptionMenuItem::SubMenu) {
        const QRect &R = look.R;
        QStyleOptionMenuItem arrow = *item;
        // With R.right() at 199 the arrow spans x 184 to 197, two pixels short of the edge.
        arrow.rect = QRect(R.right() - 15, R.top(), 14, R.height());
        arrow.palette.setColor(QPalette::ButtonText,
                               look.selected && !look.disabled ? Ole(MenuSelTextColor) : Ole(MenuTextColor));
        // Both roles get the colour, so the arrow comes out right whichever of them the base style
        // reads.
        arrow.palette.setColor(QPalette::WindowText, arrow.palette.color(QPalette::ButtonText));
        proxy()->drawPrimitive(PE_IndicatorArrowRight, &arrow, &p, widget);
    }
    p.restore();
}

} // namespace ModMenu

// ------------------------------------------------------------ the window's side

namespace rf::menus {

// The list is in menu order, each bar item followed by everything below it, and it is empty when
// the window has no menu bar.
QList<QAction *> MenuEntries(const QMainWindow &window)
{
    QList<QAction *> out;
    auto *bar = qobject_cast<QMenuBar *>(window.menuWidget());
    if (!bar)
        return out;
    for (QAction *a : bar->actions()) {
        out << a;
        if (a->menu())
            AddEntries(a->menu(), out);
    }
    return out;
}

ctxHookMenu *XpMenu(const QObject &form)
{
    return form.findChild<ctxHookMenu *>(QStringLiteral("xpmenu"), Qt::FindDirectChildrenOnly);
}

ctxHookMenu *CrearMenuMejorado(QMainWindow &form)
{
    // An existing helper is reused, so a repeated call refreshes the colours without adding a
    // second one.
    ctxHookMenu *xp = XpMenu(form);
    if (!xp)
        xp = new ctxHookMenu(form);
    xp->setMenuDrawStyle(2);
    xp->setSelectDisabled(false);
    xp->setUserSideBarColour(kSys | kWindow);
    // This is a resolved colour and not a system index, so it stays as computed until this
    // function runs again.
    xp->setUserSelectedMenuBackColour(xp->GetSelBackColor());
    xp->setUserSelectedMenuBorderColour(kSys | kHighlight);
    xp->setUserTopMenuBackColour(qint32(0x8000000Fu));
    xp->setUserMenuBorderColour(qint32(0x80000010u));
    return xp;
}

QImage GetIcnPicture(const QMainWindow &form, int hIndex)
{
    QLabel *icn = Named(form, "icn");
    QLabel *pictemp = Named(form, "pictemp");
    if (!icn || !pictemp)
        throw rf::DispatchError(91, QStringLiteral("Object variable or With block variable not set"),
                                QStringLiteral("GetIcnPicture"));
    // The cell's left edge in the strip's twips, as a 16-bit integer.
    const double x = double(hIndex) * 240.0;
    if (x > 32767.0 || x < -32768.0)
        throw rf::DispatchError(6, QStringLiteral("Overflow"), QStringLiteral("GetIcnPicture"));
    const int side = icn->height() > 0 ? icn->height() : 16;
    // pictemp cleared to its back colour, as wide and as high as the strip is high.
    QImage cell(side, side, QImage::Format_RGB32);
    cell.fill(rf::OleColorToQColor(qint32(0x8000000Fu)));
    QPainter p(&cell);
    // The strip from the cell's left edge on, unscaled: only the one cell
    // fits; what lies outside the strip leaves the cleared colour.
    const QPixmap strip = icn->pixmap();
    const int sx = int(x) / rf::kTwipsPerPixel;
    // Cutting to the strip leaves an empty source for a cell wholly outside it, and the result is
    // then the cleared cell without an error. The target is shifted by whatever was cut off on the
    // left.
    const QRect src = QRect(sx, 0, side, side).intersected(strip.rect());
    if (!strip.isNull() && !src.isEmpty())
        p.drawPixmap(QPoint(src.left() - sx, 0), strip, src);
    // The painter must let go of the image before it is converted and returned.
    p.end();
    // A side effect callers must expect: pictemp is resized and shows the last cell fetched.
    pictemp->resize(side, side);
    pictemp->setPixmap(QPixmap::fromImage(cell));
    return cell;
}

void DibujarIconosXP(QMainWindow &form)
{
    ctxHookMenu *xp = XpMenu(form);
    if (!xp)
        return;
    for (QAction *a : MenuEntries(form)) {
        const QString tag = a->property("Tag").toString();
        if (tag.isEmpty())
            continue;
        double n = 0;
        // A Tag that is no icon number (a recent file, a plug-in call) is not
        // a picture.
        if (!TagNumber(a, &n) || n < -32768.0 || n > 32767.0)
            continue;
        // An overflowing index throws before SetBitmap is reached, so the entry keeps the icon it
        // had. Missing labels raise the same error type and end here too.
        try {
            xp->SetBitmap(a, GetIcnPicture(form, rf::CInt(n)), 0xFF00FF);
        } catch (const rf::DispatchError &) {
            // A number beyond the strip gives no icon.
        }
    }
    // The selection picture the tool bar and the dialogs show.
    QLabel *pictemp = Named(form, "pictemp");
    // Made after the loop, because each fetched icon overwrites pictemp and the selection picture
    // has to be what remains there.
    QImage sel(24, 24, QImage::Format_RGB32);
    sel.fill(Ole(xp->GetSelBackColor()));
    QPainter p(&sel);
    p.setPen(SysColor(kHighlight));
    // A one-pixel outline reaches one pixel past the given width and height, so 23 frames the full
    // 24 by 24 picture.
    p.drawRect(0, 0, 23, 23);
    p.end();
    if (pictemp) {
        pictemp->resize(24, 24);
        pictemp->setPixmap(QPixmap::fromImage(sel));
    }
    const QWidget *toolbar = form.findChild<QWidget *>(QStringLiteral("toolbar"));
    if (QLabel *marker = toolbar ? Named(*toolbar, "sel") : nullptr)
        marker->setPixmap(QPixmap::fromImage(sel));
}

void DibujarIconosMenus(QMainWindow &form)
{
    // These values must be set before InitMenuIcons, which recolours the strip and puts in use the
    // renderer that measures with them. They are global, so the window prepared last supplies the
    // strip for every window.
    ModMenu::MenuEdgeType = 0;
    ModMenu::MenuItemHeight = 16;
    ModMenu::MenuIconWidth = 16;
    ModMenu::MenuIconHeight = 16;
    ModMenu::MenuIconStrip = Named(form, "icn");
    ModMenu::InitMenuIcons(form);
}

} // namespace rf::menus
