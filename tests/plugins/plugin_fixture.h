#pragma once
// The main window built as main() builds it (plug-in host installed), in a
// private program folder whose "Plugins" folder holds the sample plug-ins
// the tests choose.
#include "../app/form_fixture.h"

#include "app/main_window.h"
#include "platform/dispatch.h"
#include "platform/user_settings.h"
#include "plugins/plugin_host.h"

#include <QAction>
#include <QDir>
#include <QFile>

class PluginFixture : public FormFixture
{
protected:
    // A sample from the build's sample folder, else a real plug-in from the
    // build's plug-in folder.
    static QString BuiltPlugin(const char *name)
    {
        const QString sample = QStringLiteral(RAMIFLOXIA_BUILD_DIR "/SamplePlugins/") + QString::fromUtf8(name);
        if (QFile::exists(sample))
            return sample;
        return QStringLiteral(RAMIFLOXIA_BUILD_DIR "/Plugins/") + QString::fromUtf8(name);
    }

    QString Plugins() const { return m_prog.path() + QStringLiteral("/Plugins"); }

    // Copies a built plug-in into this program's plug-in folder.
    void Put(const char *name)
    {
        QDir().mkpath(Plugins());
        const QString target = Plugins() + QLatin1Char('/') + QString::fromUtf8(name);
        QFile::remove(target);  // a test may start several windows
        ASSERT_TRUE(QFile::copy(BuiltPlugin(name), target)) << name;
    }

    // Writes a file of the plug-in folder.
    void Write(const QString &name, const QByteArray &bytes)
    {
        QDir().mkpath(Plugins());
        QFile f(Plugins() + QLatin1Char('/') + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    std::unique_ptr<Form1> StartedWithPlugins()
    {
        SetIni("Main", "Language", QStringLiteral("español.ini"));
        static rf::plugins::PluginWindowServices services;
        auto f = std::make_unique<Form1>(services);
        f->Show();
        return f;
    }

    static QString Reg(const char *section, const char *key)
    {
        return rf::UserSettings::get(QString::fromLatin1(section), QString::fromLatin1(key));
    }

    static QString Tag(QAction *a) { return a ? a->property("Tag").toString() : QStringLiteral("<none>"); }
};
