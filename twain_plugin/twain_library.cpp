// The root object of the scanner plug-in library: it keeps the program's
// call service and creates the plug-in object by its ProgID.
#include "plugins/plugin_interface.h"
#include "twain_plugin/ctwain.h"
#include "twain_plugin/host_calls.h"

#include <QObject>

namespace qzmtwain {

class TwainLibrary : public QObject, public rf::PluginLibrary
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID RAMIFLOXIA_PLUGIN_IID FILE "twain.json")
    Q_INTERFACES(rf::PluginLibrary)

public:
    void SetCaller(rf::PluginCaller *caller) override { qzmtwain::SetCaller(caller); }

    QObject *CreateObject(const QString &progId, QWidget *) override
    {
        if (progId.compare(QLatin1String("qzmtwain.ctwain"), Qt::CaseInsensitive) == 0)
            return new ctwain();
        return nullptr;
    }
};

} // namespace qzmtwain

#include "twain_library.moc"
