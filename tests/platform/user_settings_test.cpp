// The per-user settings: values read through to the file, the file read
// once while it stays the same.
#include "platform/user_settings.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

// Counts the times a file is opened, through inotify.
class OpenCounter
{
public:
    explicit OpenCounter(const QString &path)
    {
        m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (m_fd >= 0)
            // Closes are watched too: inotify merges an event with an equal
            // one right before it, so opens alone would count as one.
            m_watch = inotify_add_watch(m_fd, QFile::encodeName(path).constData(), IN_OPEN | IN_CLOSE);
    }
    ~OpenCounter()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    bool valid() const { return m_fd >= 0 && m_watch >= 0; }
    // Opens since the last call. The events of this process's own opens are
    // queued before the open call returns, so nothing is waited for.
    int take()
    {
        int n = 0;
        alignas(inotify_event) char buf[4096];
        for (;;) {
            const ssize_t len = read(m_fd, buf, sizeof buf);
            if (len <= 0)
                break;
            for (ssize_t i = 0; i < len;) {
                const auto *e = reinterpret_cast<const inotify_event *>(buf + i);
                if (e->mask & IN_OPEN)
                    ++n;
                i += ssize_t(sizeof(inotify_event) + e->len);
            }
        }
        return n;
    }

private:
    int m_fd = -1;
    int m_watch = -1;
};

} // namespace

// A big settings file (more keys than Qt keeps in its own cache of settings
// files) was read again by every lookup: start-up paid for it five times.
TEST(UserSettings, TheFileIsReadOnceWhileItStaysTheSame)
{
    const QString path = rf::UserSettings::fileName();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    {
        QByteArray text = "[Main]\nIdioma=uno\n\n[Mucho]\n";
        for (int i = 0; i < 3000; ++i)
            text += "k" + QByteArray::number(i) + "=v" + QByteArray::number(i) + "\n";
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }

    // The first lookup reads the file.
    EXPECT_EQ(rf::UserSettings::get(QStringLiteral("Mucho"), QStringLiteral("k0")), QStringLiteral("v0"));
    OpenCounter opens(path);
    ASSERT_TRUE(opens.valid());
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(rf::UserSettings::get(QStringLiteral("main"), QStringLiteral("IDIOMA")), QStringLiteral("uno"));
        EXPECT_EQ(rf::UserSettings::get(QStringLiteral("Mucho"), QStringLiteral("k2999")), QStringLiteral("v2999"));
    }
    EXPECT_TRUE(rf::UserSettings::contains(QStringLiteral("Mucho"), QStringLiteral("k7")));
    EXPECT_EQ(rf::UserSettings::keys(QStringLiteral("main")), QStringList{QStringLiteral("Idioma")});
    EXPECT_EQ(opens.take(), 0);

    // Another process changes the file: the next lookup reads it again and
    // sees the new value.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray text = f.readAll();
    f.close();
    text.replace("Idioma=uno", "Idioma=otro idioma");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
    f.close();
    opens.take();
    EXPECT_EQ(rf::UserSettings::get(QStringLiteral("Main"), QStringLiteral("Idioma")), QStringLiteral("otro idioma"));
    EXPECT_GE(opens.take(), 1);
    EXPECT_EQ(rf::UserSettings::get(QStringLiteral("Main"), QStringLiteral("Idioma")), QStringLiteral("otro idioma"));
    EXPECT_EQ(opens.take(), 0);

    // Keys of a section come back and leave no group open behind them.
    EXPECT_EQ(rf::UserSettings::get(QStringLiteral("Mucho"), QStringLiteral("k1")), QStringLiteral("v1"));
    rf::UserSettings::remove(QStringLiteral("Main"), QStringLiteral("idioma"));
    EXPECT_FALSE(rf::UserSettings::contains(QStringLiteral("Main"), QStringLiteral("Idioma")));
}

// Setting a value the file already holds leaves the file alone; one that
// another process changed meanwhile is written again.
TEST(UserSettings, AValueIsWrittenOnlyWhenTheFileHoldsAnotherOne)
{
    const QString path = rf::UserSettings::fileName();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    rf::UserSettings::set(QStringLiteral("Main"), QStringLiteral("Running"), QStringLiteral("1"));
    const auto fileId = [&path] { return QFileInfo(path).fileTime(QFileDevice::FileModificationTime); };
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::fromSecsSinceEpoch(1000000), QFileDevice::FileModificationTime));
    }
    const QDateTime before = fileId();

    rf::UserSettings::set(QStringLiteral("main"), QStringLiteral("running"), QStringLiteral("1"));
    EXPECT_EQ(fileId(), before);

    // Another process writes 0: setting 1 again is a change.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray text = f.readAll();
    f.close();
    ASSERT_TRUE(text.contains("Running=1"));
    text.replace("Running=1", "Running=0\nOtro=x");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
    f.close();
    rf::UserSettings::set(QStringLiteral("Main"), QStringLiteral("Running"), QStringLiteral("1"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    text = f.readAll();
    EXPECT_TRUE(text.contains("Running=1")) << text.constData();
    EXPECT_TRUE(text.contains("Otro=x")) << text.constData();
    EXPECT_EQ(rf::UserSettings::get(QStringLiteral("Main"), QStringLiteral("Running")), QStringLiteral("1"));
}

// Values come from the organization's file too, beneath the application's
// own; a change made to that file by another process is seen at the next
// lookup, as one to the application's own file is.
TEST(UserSettings, AChangeToTheOrganizationsFileIsSeen)
{
    const QString own = rf::UserSettings::fileName();
    const QString orgFile = QFileInfo(own).absolutePath() + QStringLiteral(".ini");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(own).absolutePath()));
    const auto put = [&orgFile](const QByteArray &text) {
        QFile f(orgFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    };
    put("[Org]\nShared=uno\n");
    EXPECT_EQ(rf::UserSettings::get(QStringLiteral("Org"), QStringLiteral("Shared")), QStringLiteral("uno"));
    EXPECT_EQ(rf::UserSettings::get(QStringLiteral("Org"), QStringLiteral("Shared")), QStringLiteral("uno"));
    // Another length, so that the change shows whatever the clock's grain.
    put("[Org]\nShared=otro valor\n");
    EXPECT_EQ(rf::UserSettings::get(QStringLiteral("Org"), QStringLiteral("Shared")), QStringLiteral("otro valor"));
    QFile::remove(orgFile);
    EXPECT_EQ(rf::UserSettings::get(QStringLiteral("Org"), QStringLiteral("Shared"), QStringLiteral("none")),
              QStringLiteral("none"));
}
