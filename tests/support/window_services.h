#pragma once
// The services a test window is built with: the window's own, without
// plug-ins (tests of the plug-in host build theirs with PluginWindowServices).
#include "app/window_services.h"

#include <functional>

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

namespace rf::test {

// Without plug-ins; addresses and programs go to the system unless the test
// puts its own opener or starter.
class TestServices : public WindowWithoutPlugins
{
public:
    std::function<bool(const QUrl &, const std::function<void()> &nadaAbrio)> opener;
    std::function<bool(const QString &program, const QStringList &args)> starter;

    bool AbrirEnEscritorio(const QUrl &url, const std::function<void()> &nadaAbrio) override
    {
        return opener ? opener(url, nadaAbrio) : WindowWithoutPlugins::AbrirEnEscritorio(url, nadaAbrio);
    }
    bool IniciarPrograma(const QString &program, const QStringList &args) override
    {
        return starter ? starter(program, args) : WindowWithoutPlugins::IniciarPrograma(program, args);
    }
};

// Shared by windows that never open an address or start a program.
inline FormServices &WithoutPlugins()
{
    static WindowWithoutPlugins services;
    return services;
}

} // namespace rf::test
