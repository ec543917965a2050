#pragma once
// The main window's services as the program provides them: the window's own
// (the recent-file menu, the tool bar windows), and the plug-in host's from
// a class derived from these. A window without plug-ins says so by being
// built with WindowWithoutPlugins.
#include "app/main_window.h"

class WindowServices : public FormServices
{
public:
    void ActualizarRecientes(Form1 &form) override;
    void SetupToolbars(Form1 &form) override;
    void SaveToolbars(Form1 &form) override;
    // The desktop's handler (rf::Escritorio::Abrir).
    bool AbrirEnEscritorio(const QUrl &url, const std::function<void()> &nadaAbrio) override;
    // QProcess::startDetached.
    bool IniciarPrograma(const QString &program, const QStringList &args) override;
};

// No plug-in host: no plug-ins are read and plug-in menu entries are not
// added.
class WindowWithoutPlugins : public WindowServices
{
public:
    void ComprobarPlugins(Form1 &) override {}
    void ComprobarPlugins2(Form1 &) override {}
    void AddPluginMenu(Form1 &, qint32, const QString &, const QString &, const QVariant &) override {}
    void AddExportMenu(Form1 &, qint32, const QString &, const QString &) override {}
    void AddHelpMenu(Form1 &, qint32, const QString &, const QString &) override {}
};
