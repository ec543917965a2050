// Form1's by-name members that the menus, the tool bar and the bars serve;
// each hands over to the part that does the work.
#include "app/main_window.h"

#include "app/command_surface.h"
#include "app/menus.h"
#include "app/toolbar.h"
#include "app/toolbar_windows.h"

void Form1::CheckLineMenu(int LineType)
{
    if (MenuCommands *m = rf::MenusOf(*this))
        m->CheckLineMenu(LineType);
}

void Form1::MenusVisibles(int Val)
{
    if (MenuCommands *m = rf::MenusOf(*this))
        m->MenusVisibles(Val);
}

void Form1::BKWait(double HowManySecs)
{
    if (MenuCommands *m = rf::MenusOf(*this))
        m->BKWait(HowManySecs);
}

qint32 Form1::Navegar(const QString &URL)
{
    MenuCommands *m = rf::MenusOf(*this);
    return m ? m->Navegar(URL) : 2;
}

void Form1::LoadToolbar(const QString &id)
{
    rf::Barras::LoadToolbar(barHost(), id);
}

void Form1::DesplegarFuentes()
{
    if (MainToolbar *t = rf::ToolbarOf(*this))
        t->DesplegarFuentes();
}

void Form1::tool_MouseDown(int Index, int Button, int Shift, float X, float Y)
{
    if (MainToolbar *t = rf::ToolbarOf(*this))
        t->tool_MouseDown(Index, Button, Shift, X, Y);
}
