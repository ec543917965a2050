#pragma once
// SANE's "test" backend as the only SANE device source: a private
// SANE_CONFIG_DIR whose dll.conf lists only "test", and a test.conf with the
// options a test chooses. SANE reads the folder's name once per process, so
// one folder serves every test of the program and each device rewrites its
// files. scanimage, SANE's own front end, reads the same
// folder, so its picture is the independent reference for ours.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QList>
#include <QMap>
#include <QPair>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

class SaneTestDevice
{
public:
    // Options of test.conf that differ from the backend's documented defaults.
    explicit SaneTestDevice(const QMap<QString, QString> &options = {}, bool listTest = true)
    {
        QTemporaryDir &dir = Folder();
        QFile dll(dir.filePath(QStringLiteral("dll.conf")));
        if (dll.open(QIODevice::WriteOnly))
            dll.write(listTest ? "test\n" : "");
        // The backend's own file, in its order.
        QList<QPair<QString, QString>> conf = {
            {"number_of_devices", "2"}, {"mode", "Gray"}, {"depth", "8"}, {"hand-scanner", "false"},
            {"three-pass", "false"}, {"three-pass-order", "RGB"}, {"resolution_min", "1.0"},
            {"resolution_max", "1200.0"}, {"resolution_quant", "1.0"}, {"resolution", "50.0"},
            {"test-picture", "\"Solid black\""}, {"invert-endianess", "false"}, {"read-limit", "false"},
            {"read-limit-size", "1"}, {"read-delay", "false"}, {"read-delay-duration", "1000"},
            {"read-status-code", "\"Default\""}, {"fuzzy-parameters", "false"}, {"ppl-loss", "0"},
            {"non-blocking", "false"}, {"select-fd", "false"}, {"enable-test-options", "false"},
            {"geometry_min", "0.0"}, {"geometry_max", "200.0"}, {"geometry_quant", "1.0"}, {"tl_x", "0.0"},
            {"tl_y", "0.0"}, {"br_x", "40.0"}, {"br_y", "30.0"}};
        for (auto &kv : conf)
            kv.second = options.value(kv.first, kv.second);
        QFile test(dir.filePath(QStringLiteral("test.conf")));
        if (test.open(QIODevice::WriteOnly))
            for (const auto &kv : conf)
                test.write((kv.first + QLatin1Char(' ') + kv.second + QLatin1Char('\n')).toUtf8());
    }
    ~SaneTestDevice() = default;
    SaneTestDevice(const SaneTestDevice &) = delete;
    SaneTestDevice &operator=(const SaneTestDevice &) = delete;

    // The picture scanimage acquires from `device` with the same settings.
    static QImage Reference(const char *device = "test:0")
    {
        QProcess p;
        p.start(QStringLiteral("scanimage"), {QStringLiteral("-d"), QString::fromLatin1(device),
                                               QStringLiteral("--format=pnm")});
        if (!p.waitForFinished(60000) || p.exitCode() != 0)
            return QImage();
        return QImage::fromData(p.readAllStandardOutput());
    }

private:
    static QTemporaryDir &Folder()
    {
        static QTemporaryDir dir;
        static const bool set = [] {
            // Without a trailing ':' SANE reads this folder only.
            setenv("SANE_CONFIG_DIR", dir.path().toLocal8Bit().constData(), 1);
            return true;
        }();
        (void)set;
        return dir;
    }
};

// Both pictures as 32-bit RGB, so that grey, one-bit and colour compare;
// each channel may differ by `tolerance`.
inline bool SamePixels(const QImage &a, const QImage &b, int tolerance = 0)
{
    if (a.isNull() || a.size() != b.size())
        return false;
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col) {
            const QRgb p = x.pixel(col, row), q = y.pixel(col, row);
            if (std::abs(qRed(p) - qRed(q)) > tolerance || std::abs(qGreen(p) - qGreen(q)) > tolerance
                || std::abs(qBlue(p) - qBlue(q)) > tolerance)
                return false;
        }
    return true;
}
