#pragma once
// The main window's services as the program provides them: the window's own
// (the recent-file menu, the tool bar windows), and the plug-in host's from
// a class derived from these.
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
