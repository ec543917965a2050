// A plug-in library for the tests that fails on purpose, the way the
// environment variable QZMFALLA says:
//   "crear-int"   creating its object throws an int
//   "crear-crash" creating its object crashes the process (SIGSEGV)
//   "main-int"    its Main throws an int
//   "main-crash"  its Main crashes the process
// Unset (or any other value) it behaves: Main adds one menu entry.
#include "plugins/plugin_interface.h"

#include <QObject>
#include <QWidget>

#include <csignal>
#include <cstdlib>
#include <cstring>

namespace {

rf::PluginCaller *g_caller = nullptr;

bool Mode(const char *mode)
{
    const char *v = std::getenv("QZMFALLA");
    return v && std::strcmp(v, mode) == 0;
}

class Falla : public QObject
{
    Q_OBJECT

public:
    Q_INVOKABLE void Main(QObject *host, int n)
    {
        if (Mode("main-int"))
            throw 7;
        if (Mode("main-crash"))
            std::raise(SIGSEGV);
        g_caller->Call(host, QStringLiteral("AddPluginMenu"),
                       {n, QStringLiteral("Falla: nada"), QStringLiteral("Nada")}, rf::PluginCaller::Any);
    }
    Q_INVOKABLE void Nada() {}
};

class FallaLibrary : public QObject, public rf::PluginLibrary
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID RAMIFLOXIA_PLUGIN_IID FILE "faulty_plugin.json")
    Q_INTERFACES(rf::PluginLibrary)

public:
    void SetCaller(rf::PluginCaller *caller) override { g_caller = caller; }

    QObject *CreateObject(const QString &progId, QWidget *) override
    {
        if (progId.compare(QLatin1String("qzmfalla.falla"), Qt::CaseInsensitive) != 0)
            return nullptr;
        if (Mode("crear-int"))
            throw 42;
        if (Mode("crear-crash"))
            std::raise(SIGSEGV);
        return new Falla();
    }
};

} // namespace

#include "faulty_plugin.moc"
