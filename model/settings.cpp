/*
 * Reads and writes the program's INI settings through rf::IniFile, and turns the custom colour
 * table into hexadecimal text and back. Each access looks the settings file up again, as no copy
 * is kept here. Writes pass from SS to cini::Grabar, which stores the text made by SettingText.
 * UtoH and HtoU share common::CustomColors and one four-character group per byte.
 */
#include "model/settings.h"

#include "model/common_color.h"
#include "platform/ini_file.h"
#include "platform/paths.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <utility>

namespace {

constexpr const char *kSettingsFile = "ramifloxia.ini";

// The settings file as it is now, with its stamp.
rf::FoundFile FoundSettingsFile()
{
    return rf::Paths::findWritableProgramFile(QLatin1String(kSettingsFile), rf::ProgramFileKind::Settings);
}

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    return -1;
}

// The number formed by the leading hexadecimal digits of `text` (0 when it
// starts with none).
int leadingHex(const QString &text)
{
    int value = 0;
    for (QChar c : text) {
        const int d = hexDigit(c);
        if (d < 0)
            break;
        // HtoU passes at most two characters, so the value stays within 255; "3G" gives 3.
        value = value * 16 + d;
    }
    return value;
}

} // namespace

QString SettingText(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("-1") : QStringLiteral("0");
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        // Whole numbers go through qint64 to keep every digit: the float 16777216 is stored as
        // such, where seven significant digits would give 1.677722E+07. NaN, infinities and larger
        // values take the 'g' form below.
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 1e15)
            return QString::number(qint64(d));
        return QString::number(d, 'g', value.metaType().id() == QMetaType::Float ? 7 : 15)
            .toUpper();
    }
    default:
        return value.isValid() ? value.toString() : QString();
    }
}

QString cini::Leer(const QString &Seccion, const QString &LLave, const QString &ArchivoIni) const
{
    return rf::IniFile::read(ArchivoIni, Seccion, LLave, QString(QLatin1String("")));
}

void cini::Grabar(const QString &ArchivoIni, const QString &Seccion, const QString &LLave,
                  const QVariant &Valor) const
{
    rf::IniFile::write(ArchivoIni, Seccion, LLave, SettingText(Valor));
}

QString SettingsFilePath()
{
    return FoundSettingsFile().path;
}

QString LeerAjuste(const QString &section, const QString &key)
{
    return rf::IniFile::read(FoundSettingsFile(), section, key, QString(QLatin1String("")));
}

rf::IniContents AjustesActuales()
{
    return rf::IniFile::contents(FoundSettingsFile());
}

QString DeliveredSettingsPath()
{
    return rf::Paths::programFile(QStringLiteral("ramifloxia.default.ini"));
}

bool InstalarAjustesIniciales()
{
    const QString target = SettingsFilePath();
    if (QFileInfo::exists(target))
        return false;
    QFile source(DeliveredSettingsPath());
    // The delivered file is a few lines; anything large is not it.
    if (!source.open(QIODevice::ReadOnly) || source.size() > 64 * 1024)
        return false;
    const QByteArray bytes = source.readAll();
    // NewOnly: a settings file that appeared meanwhile is left alone.
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    // flush() brings out a failure that buffering would hide from write(). The partial file is
    // removed because the next call would take it for existing settings and return early.
    if (out.write(bytes) != bytes.size() || !out.flush()) {
        out.close();
        out.remove();
        return false;
    }
    return true;
}

QVariant GS(const QString &gsSection, const QString &gsKey, const QVariant &gsDefault)
{
    const QString value = LeerAjuste(gsSection, gsKey);
    if (value.isEmpty())
        return gsDefault;
    return value;
}

void SS(const QString &ssSection, const QString &ssKey, const QVariant &ssValue)
{
    cini().Grabar(SettingsFilePath(), ssSection, ssKey, ssValue);
}

QString ZHex(int32_t lHex, int16_t iZeros)
{
    if (iZeros <= 0)
        return QString();
    const QString digits = QString::number(static_cast<uint32_t>(lHex), 16).toUpper();
    // There is at least one digit, so the padded text is never shorter than iZeros: ZHex(10, 4)
    // gives "000A", and ZHex(-1, 4) cuts "000FFFFFFFF" to "FFFF".
    return (QString(iZeros - 1, u'0') + digits).right(iZeros);
}

QString UtoH()
{
    QString out;
    out.reserve(common::CustomColors.size() * 4);
    // The cast stops sign extension where char is signed: byte 0xFF must give "00FF", not "FFFF".
    for (char b : std::as_const(common::CustomColors))
        out += ZHex(static_cast<uint8_t>(b), 4);
    return out;
}

void HtoU(const QString &strHex)
{
    if (strHex.isEmpty()) {
        common::CustomColors.clear();
        return;
    }
    QByteArray table(64, '\0');
    // An incomplete last group is dropped and entries without a group stay 0: "00FF0080" sets the
    // first two bytes to 255 and 128 and leaves 62 zero.
    const qsizetype groups = qMin<qsizetype>(strHex.size() / 4, 64);
    for (qsizetype i = 0; i < groups; ++i)
        table[i] = char(leadingHex(strHex.mid(i * 4 + 2, 2)));
    common::CustomColors = table;
}


