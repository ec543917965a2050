// Entry point of every test program: an offscreen QApplication whose per-user
// folders and temporary folder live in a temporary home of this run, so tests
// never touch the user's home and two runs side by side never share a file.
#include "platform/memory_info.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char **argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QTemporaryDir home;
    const QByteArray h = home.path().toLocal8Bit();
    setenv("XDG_CONFIG_HOME", (h + "/config").constData(), 1);
    setenv("XDG_DATA_HOME", (h + "/data").constData(), 1);
    setenv("XDG_STATE_HOME", (h + "/state").constData(), 1);
    setenv("XDG_CACHE_HOME", (h + "/cache").constData(), 1);
    setenv("XDG_RUNTIME_DIR", (h + "/runtime").constData(), 1);
    // QDir::tempPath(), QTemporaryDir and QTemporaryFile, and the programs a
    // test starts (their own files under $HOME too), all use this run's own
    // folders.
    const QByteArray tmp = h + "/tmp";
    QDir().mkpath(QString::fromLocal8Bit(tmp));
    setenv("TMPDIR", tmp.constData(), 1);
    setenv("HOME", h.constData(), 1);
    // The program folder (language files, settings file) is the build folder.
    if (!std::getenv("RAMIFLOXIA_PROGRAM_DIR"))
        setenv("RAMIFLOXIA_PROGRAM_DIR", RAMIFLOXIA_BUILD_DIR, 1);

    // Memory is short only where a test says so: a window lets go of what
    // its redraws keep when the machine's memory is short, and a page drawn
    // right after that waits for its pictures' shadows again, which would
    // make the tests that compare pages depend on what else the machine
    // runs.
    rf::MemoryShortTest() = [] { return false; };

    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
