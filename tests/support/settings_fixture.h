#pragma once
// A test fixture that points the program folder (and so the settings file)
// at a temporary folder, scripts the message service and empties the
// remembered custom colours.
#include "model/common_color.h"
#include "tests/support/scripted_messages.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

class ProgramFolderTest : public ::testing::Test
{
protected:
    QTemporaryDir programDir;
    QByteArray oldProgramDir;
    std::shared_ptr<rf::ScriptedMessages> script = std::make_shared<rf::ScriptedMessages>();
    std::unique_ptr<rf::ScopedMessageHandler> guard;

    void SetUp() override
    {
        oldProgramDir = qgetenv("RAMIFLOXIA_PROGRAM_DIR");
        qputenv("RAMIFLOXIA_PROGRAM_DIR", programDir.path().toLocal8Bit());
        guard = std::make_unique<rf::ScopedMessageHandler>(script);
        common::CustomColors.clear();
    }
    void TearDown() override
    {
        guard.reset();
        qputenv("RAMIFLOXIA_PROGRAM_DIR", oldProgramDir);
    }
    QString iniPath() const { return programDir.filePath(QStringLiteral("ramifloxia.ini")); }
    void putIni(const QByteArray &bytes, const QString &name = QStringLiteral("ramifloxia.ini"))
    {
        QFile f(programDir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
};

// The text repeated n times.
inline QString RepeatText(const QString &s, int n)
{
    QString out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}
