#pragma once
// The main window's menus with icons, in the two styles chosen once at
// start-up from `usemenu` of section `advanced`:
//
// - enhanced: the menu component `ctxHookMenu`, made at run time as the
//   window's control "xpmenu". It gives the menu bar and every menu under
//   it a flat look (a style sheet built from its colours, which are system
//   colours resolved through the running style), and shows the picture
//   handed to it beside each entry.
// - classic: the renderer `ModMenu` measures and paints every entry of the
//   menus that exist at set-up itself (a proxy of the running style on those
//   menus), the icon cut from the strip `icn` by the entry's Tag.
//
// Both take their icons from the strip `icn` (16-pixel cells, magenta
// transparent) through the entry's `Tag`.
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QProxyStyle>
#include <QString>
#include <QVariant>

#include <map>
#include <vector>

class QAction;
class QLabel;
class QMainWindow;
class QMenu;

// The enhanced menu component.
class ctxHookMenu : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int MenuDrawStyle READ MenuDrawStyle WRITE setMenuDrawStyle)
    Q_PROPERTY(bool SelectDisabled READ SelectDisabled WRITE setSelectDisabled)
    Q_PROPERTY(qint32 UserSideBarColour READ UserSideBarColour WRITE setUserSideBarColour)
    Q_PROPERTY(qint32 UserSelectedMenuBackColour READ UserSelectedMenuBackColour WRITE
                   setUserSelectedMenuBackColour)
    Q_PROPERTY(qint32 UserSelectedMenuBorderColour READ UserSelectedMenuBorderColour WRITE
                   setUserSelectedMenuBorderColour)
    Q_PROPERTY(qint32 UserTopMenuBackColour READ UserTopMenuBackColour WRITE setUserTopMenuBackColour)
    Q_PROPERTY(qint32 UserMenuBorderColour READ UserMenuBorderColour WRITE setUserMenuBorderColour)
    Q_PROPERTY(int AutoColumn READ AutoColumn WRITE setAutoColumn)
    Q_PROPERTY(int DrawStyle READ DrawStyle WRITE setDrawStyle)
    Q_PROPERTY(bool UseSystemFont READ UseSystemFont WRITE setUseSystemFont)

public:
    // Made for `owner` (its child, named "xpmenu"); draws the owner's menu bar
    // and the menus under it.
    explicit ctxHookMenu(QMainWindow &owner);

    // The highlight fill: three tenths of the style's highlight colour over
    // seven tenths of its window colour (OLE order).
    Q_INVOKABLE qint32 GetSelBackColor() const;
    // The picture shown beside a menu entry; pixels of the mask colour are
    // transparent. A picture that is no picture clears the entry's icon.
    Q_INVOKABLE void SetBitmap(QObject *entry, const QVariant &picture, qint32 maskColour);
    // The same for every entry whose caption is `caption`.
    Q_INVOKABLE void SetBitmapByCaption(const QString &caption, const QVariant &picture);

    int MenuDrawStyle() const { return m_menuDrawStyle; }
    void setMenuDrawStyle(int v);
    bool SelectDisabled() const { return m_selectDisabled; }
    void setSelectDisabled(bool v);
    qint32 UserSideBarColour() const { return m_sideBar; }
    void setUserSideBarColour(qint32 v);
    qint32 UserSelectedMenuBackColour() const { return m_selBack; }
    void setUserSelectedMenuBackColour(qint32 v);
    qint32 UserSelectedMenuBorderColour() const { return m_selBorder; }
    void setUserSelectedMenuBorderColour(qint32 v);
    qint32 UserTopMenuBackColour() const { return m_topBack; }
    void setUserTopMenuBackColour(qint32 v);
    qint32 UserMenuBorderColour() const { return m_menuBorder; }
    void setUserMenuBorderColour(qint32 v);
    int AutoColumn() const { return m_autoColumn; }
    void setAutoColumn(int v) { m_autoColumn = v; }
    int DrawStyle() const { return m_drawStyle; }
    void setDrawStyle(int v) { m_drawStyle = v; }
    bool UseSystemFont() const { return m_useSystemFont; }
    void setUseSystemFont(bool v) { m_useSystemFont = v; }

    // The style sheet the menus carry now ("" with a draw style other than 2).
    QString StyleSheet() const;

private:
    void Apply();

    QPointer<QMainWindow> m_owner;
    int m_menuDrawStyle = 1;
    bool m_selectDisabled = true;
    qint32 m_sideBar = qint32(0x80000005u);
    qint32 m_selBack = qint32(0x8000000Du);
    qint32 m_selBorder = qint32(0x8000000Du);
    qint32 m_topBack = qint32(0x8000000Fu);
    qint32 m_menuBorder = qint32(0x80000010u);
    int m_autoColumn = 0;
    int m_drawStyle = 1;
    bool m_useSystemFont = true;
};

namespace ModMenu {

// Settings of the classic renderer, filled before the set-up.
extern qint32 MenuEdgeType;
extern qint16 MenuItemHeight;
extern qint16 MenuIconWidth;
extern qint16 MenuIconHeight;
extern QPointer<QLabel> MenuIconStrip;
extern qint32 MenuBackColor;
extern qint32 MenuSelBackColor;
extern qint32 MenuTextColor;
extern qint32 MenuSelTextColor;

// One entry of a menu as the renderer knows it.
struct BBMenu
{
    QString Caption;         // the text before the first tab
    QString KeyAccel;        // the text after it (the shortcut), or ""
    QAction *handle = nullptr;       // the entry
    QMenu *ParentHandle = nullptr;   // the menu that holds it (none for a menu-bar item)
    QAction *vbMenuID = nullptr;     // the window's entry paired with it (its Tag gives the icon)
};

// The classic set-up of `form`'s menu bar: a record for every menu-bar item
// and every entry of the menus under it (hidden ones included), then the
// renderer takes over measuring and painting the entries of those menus;
// the unset colours get the style's menu colours and the strip's magenta
// becomes the menu colour. Without a menu bar nothing happens. Once per
// window.
void InitMenuIcons(QMainWindow &form);

// The records of `form` in walk order (empty before the set-up).
std::vector<BBMenu> MenuRecords(const QMainWindow &form);
// True when `menu` is measured and painted by the classic renderer.
bool IsHooked(const QMenu *menu);

// The renderer: a proxy of the running style that measures and paints the
// entries that have a record; everything else goes to the running style.
class MenuRenderer : public QProxyStyle
{
public:
    explicit MenuRenderer(QObject *records);
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget) const override;

private:
    QPointer<QObject> m_records;
};

} // namespace ModMenu

namespace rf::menus {

// Makes the enhanced component "xpmenu" with its start-up members.
ctxHookMenu *CrearMenuMejorado(QMainWindow &form);
// The component, or nullptr when the enhanced style is off.
ctxHookMenu *XpMenu(const QObject &form);

// The main window's members of the same names, over its menu bar, its icon
// strip "icn", its scratch picture "pictemp" and its tool bar "toolbar".
void DibujarIconosXP(QMainWindow &form);
void DibujarIconosMenus(QMainWindow &form);
QImage GetIcnPicture(const QMainWindow &form, int hIndex);

// Every entry of `window`'s menu bar and of the menus under it, menu-bar
// items included, in menu order.
QList<QAction *> MenuEntries(const QMainWindow &window);

} // namespace rf::menus
