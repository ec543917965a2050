#pragma once
// A program folder of a test program's own (settings file, language
// files): settings written by other programs' tests in the build folder
// cannot change what the code under test reads. Put in as a gtest
// environment: RAMIFLOXIA_PROGRAM_DIR names a temporary folder for the whole
// run and is put back afterwards.
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

namespace rf::test {

class OwnProgramFolder : public ::testing::Environment
{
public:
    void SetUp() override
    {
        m_old = qEnvironmentVariable("RAMIFLOXIA_PROGRAM_DIR");
        setenv("RAMIFLOXIA_PROGRAM_DIR", m_dir.path().toLocal8Bit().constData(), 1);
    }
    void TearDown() override { setenv("RAMIFLOXIA_PROGRAM_DIR", m_old.toLocal8Bit().constData(), 1); }

private:
    QTemporaryDir m_dir;
    QString m_old;
};

}  // namespace rf::test
