#pragma once
// What the layout of the main window asks of the window beyond its
// controls: the page's input (its drop shadow) and the menu items.
class QAction;
class QString;

class WindowLayoutHost
{
public:
    virtual ~WindowLayoutHost() = default;
    // A drop shadow painted beside the page is taken away.
    virtual void ClearPageShadow() = 0;
    // The menu item of that name, or nullptr.
    virtual QAction *MenuItem(const QString &name) = 0;
    // The page moved within the window or the window's view of it changed
    // (a scroll, a larger window).
    virtual void PageMoved() {}
};
