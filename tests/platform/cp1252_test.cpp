// Windows-1252 codec, checked against iconv.
#include "platform/cp1252.h"

#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

// Holds each byte value at the index equal to it, so a wrong entry in the decoded text points
// straight at the byte that caused it.
QByteArray allBytes()
{
    QByteArray all(256, '\0');
    for (int i = 0; i < 256; ++i)
        all[i] = char(i);
    return all;
}

TEST(Cp1252, EveryByteSurvivesARoundTrip)
{
    const QByteArray all = allBytes();
    const QString text = rf::fromCp1252(all);
    // One UTF-16 unit per byte, the five unassigned bytes included; a decoder that dropped or
    // merged any of them would fail here before the contents are compared.
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(rf::toCp1252(text), all);
    EXPECT_TRUE(rf::fitsCp1252(text));
}

TEST(Cp1252, AgreesWithIconv)
{
    const QString iconv = QStandardPaths::findExecutable(QStringLiteral("iconv"));
    if (iconv.isEmpty())
        GTEST_SKIP() << "iconv not installed";
    // iconv leaves the five unassigned bytes undefined: check the others.
    QByteArray defined;
    for (int i = 0; i < 256; ++i)
        if (i != 0x81 && i != 0x8D && i != 0x8F && i != 0x90 && i != 0x9D)
            defined.append(char(i));
    QProcess p;
    p.start(iconv, {QStringLiteral("-f"), QStringLiteral("CP1252"), QStringLiteral("-t"), QStringLiteral("UTF-8")});
    ASSERT_TRUE(p.waitForStarted());
    p.write(defined);
    // iconv reads its standard input until it ends. Closing the channel gives it that end; left
    // open, iconv would keep waiting and the wait below would run out.
    p.closeWriteChannel();
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0);
    const QString reference = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_EQ(rf::fromCp1252(defined), reference);
    // The same bytes are checked in both directions against iconv's text, so a mistake made alike
    // in both tables, which a round trip would miss, still shows.
    EXPECT_EQ(rf::toCp1252(reference), defined);
}

TEST(Cp1252, SamplesAndUnmappableCharacters)
{
    EXPECT_EQ(rf::fromCp1252(QByteArray("\x80\x93\x94\xF1\x9F")), QStringLiteral("€“”ñŸ"));
    EXPECT_EQ(rf::toCp1252(QStringLiteral("€ñ")), QByteArray("\x80\xF1"));
    // No byte for these: one '?' each, also for a character outside the
    // basic plane (a surrogate pair).
    EXPECT_EQ(rf::toCp1252(QStringLiteral("a\u4E2Db\U0001F600c\u0100")), QByteArray("a?b?c?"));
    EXPECT_FALSE(rf::fitsCp1252(QStringLiteral("\u0100")));
    EXPECT_TRUE(rf::toCp1252(QString()).isEmpty());
}

} // namespace
