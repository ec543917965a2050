// The write check of the bitmap-file writer: its answers, and its verdict on
// real writes, one of which the system cuts short part way (a file size
// limit plays the full disk).
#include "export/dib.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <vector>

namespace {

int16_t Check(int32_t result, int32_t requested, int32_t written)
{
    int16_t failed = 7;
    rf::cDib::WriteFailed(result, requested, written, failed);
    return failed;
}

// One write as the writer makes it: the call's success (non-zero) and the
// bytes it reports as written.
struct WriteResult
{
    int32_t result;
    int32_t written;
};

WriteResult WriteChunk(int fd, const std::vector<char> &bytes)
{
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0)
        return {0, 0};
    return {1, int32_t(n)};
}

} // namespace

TEST(DibWriteFailed, AnswersMinusOneUnlessTheCallSucceededAndWroteEverything)
{
    struct Case
    {
        int32_t result, requested, written;
        int16_t failed;
    };
    const Case cases[] = {
        {1, 14, 14, 0},    // file header written whole
        {1, 44, 40, -1},   // a short write
        {0, 0, 0, -1},     // the call failed, even with nothing to write
        {0, 14, 14, -1},   // failure reported although the count matches
        {-1, 40, 40, 0},   // any non-zero result is success
        {1, 0, 0, 0},      // nothing asked, nothing written
        {1, 10, 12, -1},   // more than asked is no match either
    };
    for (const Case &c : cases)
        EXPECT_EQ(Check(c.result, c.requested, c.written), c.failed)
            << c.result << " " << c.requested << " " << c.written;
}

TEST(DibWriteFailed, FindsTheWriteThatTheSystemCutShort)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray path = dir.filePath(QStringLiteral("cut.bmp")).toLocal8Bit();

    // The file may grow to 50 bytes: the 14-byte file header fits, the
    // 40-byte information block is cut after 36 bytes, the bits find no room.
    struct rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    auto *oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 50;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);

    const int fd = ::open(path.constData(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
    std::vector<WriteResult> writes;
    const std::vector<std::vector<char>> chunks = {std::vector<char>(14, 'B'), std::vector<char>(40, 'I'),
                                                   std::vector<char>(64, 'P')};
    if (fd >= 0) {
        for (const auto &chunk : chunks)
            writes.push_back(WriteChunk(fd, chunk));
        ::close(fd);
    }
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(writes.size(), 3u);

    EXPECT_EQ(writes[1].written, 36);  // the system really cut it short
    EXPECT_EQ(Check(writes[0].result, 14, writes[0].written), 0);
    EXPECT_EQ(Check(writes[1].result, 40, writes[1].written), -1);
    EXPECT_EQ(Check(writes[2].result, 64, writes[2].written), -1);
}
