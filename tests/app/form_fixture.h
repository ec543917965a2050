#pragma once
// A private program folder (language files and help pages copied in, a settings file of the
// test's own), clean per-user values and scripted message boxes for every
// test of the main window.
#include "app/main_window.h"
#include "platform/ini_file.h"
#include "tests/support/scripted_messages.h"
#include "platform/paths.h"
#include "platform/user_settings.h"
#include "tests/support/window_services.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

class FormFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_prog.isValid());
        m_oldProg = qEnvironmentVariable("RAMIFLOXIA_PROGRAM_DIR");
        setenv("RAMIFLOXIA_PROGRAM_DIR", m_prog.path().toLocal8Bit().constData(), 1);
        QDir().mkpath(m_prog.path() + QStringLiteral("/Idiomas"));
        const QDir src(QStringLiteral(RAMIFLOXIA_SOURCE_DIR "/resources/Idiomas"));
        for (const QString &f : src.entryList(QDir::Files))
            QFile::copy(src.filePath(f), m_prog.path() + QStringLiteral("/Idiomas/") + f);
        // The help pages stand beside the program too.
        QDir().mkpath(m_prog.path() + QStringLiteral("/help"));
        const QDir help(QStringLiteral(RAMIFLOXIA_SOURCE_DIR "/resources/help"));
        for (const QString &f : help.entryList(QDir::Files))
            QFile::copy(help.filePath(f), m_prog.path() + QStringLiteral("/help/") + f);
        for (const char *k : {"FirstTime", "Running", "wstate", "LastPath"})
            rf::UserSettings::remove(QStringLiteral("Main"), QString::fromLatin1(k));
        // Not the first run, unless a test says so.
        rf::UserSettings::set(QStringLiteral("Main"), QStringLiteral("FirstTime"), QStringLiteral("0"));
        QFile::remove(Form1::BackupPath());
        QFile::remove(Form1::RecoveredBackupPath());
        m_messages = std::make_shared<rf::ScriptedMessages>();
        m_guard = std::make_unique<rf::ScopedMessageHandler>(m_messages);
    }

    void TearDown() override
    {
        m_guard.reset();
        setenv("RAMIFLOXIA_PROGRAM_DIR", m_oldProg.toLocal8Bit().constData(), 1);
    }

    QString Ini() const { return m_prog.path() + QStringLiteral("/Ramifloxia.ini"); }
    void SetIni(const char *section, const char *key, const QString &value)
    {
        rf::IniFile::write(Ini(), QString::fromLatin1(section), QString::fromLatin1(key), value);
    }

    // A window made and loaded as the program does, without an exit question
    // at the end of the test (the window is destroyed, not closed).
    std::unique_ptr<Form1> Started(const QString &commandLine = QString())
    {
        auto f = std::make_unique<Form1>(m_services);
        f->setCommandLine(commandLine);
        f->Show();
        return f;
    }

    // The windows' services: tests put their own address opener or program
    // starter in them.
    rf::test::TestServices m_services;
    QTemporaryDir m_prog;
    QString m_oldProg;
    std::shared_ptr<rf::ScriptedMessages> m_messages;
    std::unique_ptr<rf::ScopedMessageHandler> m_guard;
};

// A fixture whose every test starts with the window made and loaded as the
// program does it, in `form`.
class StartedFormFixture : public FormFixture
{
protected:
    void SetUp() override
    {
        FormFixture::SetUp();
        form = Started();
    }
    void TearDown() override
    {
        form.reset();
        FormFixture::TearDown();
    }

    std::unique_ptr<Form1> form;
};

// Grid dots on the page every `stepX` by `stepY` twips (or none), as wide as
// the pen the links leave for them, `dotWidth`.
inline void ShowGridDots(rf::Document &d, bool on, double stepX, double stepY, double dotWidth)
{
    d.Grid = on;
    d.GridP = on;
    d.GridX = stepX;
    d.GridY = stepY;
    d.GrosorLinea = dotWidth;
}
