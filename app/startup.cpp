#include "app/startup.h"

#include "app/main_window.h"
#include "controls/visual_styles.h"
#include "model/idioma.h"
#include "model/settings.h"

QString CommandLineOf(const QStringList &arguments)
{
    return arguments.join(QLatin1Char(' '));
}

Form1 *Main(const QString &commandLine, FormServices &services)
{
    // Visual styles first: the window and its load handler already draw
    // with them.
    mdXpThemeSupport::InitVisualStyles();
    // A first start begins with the settings delivered with the program.
    InstalarAjustesIniciales();
    Form1 *form = nullptr;
    {
        // The window's texts are looked up by the hundred while it is made
        // and loaded: the language files are found once.
        const modIdioma::NombresFijos nombres;
        form = new Form1(services);
        form->setAttribute(Qt::WA_DeleteOnClose);
        form->setCommandLine(commandLine);
        form->Show();
    }
    return form;
}
