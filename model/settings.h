#pragma once
// The program's settings: the settings file "ramifloxia.ini" (GS, SS, cini)
// and the colour dialog with its remembered custom colours.
//
// The settings file lives in the program folder when that folder is
// writable, else in the per-user config folder (rf::Paths::writableProgramFile);
// "Ramifloxia.ini" and "ramifloxia.ini" name the same file.
#include "platform/ini_file.h"

#include <QString>
#include <QVariant>

#include <cstdint>


// Reads and writes one key of any INI file (see rf::IniFile for the rules).
// No state: create one, use it, drop it.
class cini
{
public:
    // The value, or the empty text when the file, section or key is absent
    // or the value is empty. Values come back whole.
    QString Leer(const QString &Seccion, const QString &LLave, const QString &ArchivoIni) const;
    // Writes the value's text (numbers in decimal, truth values as -1/0, texts
    // as they are); a file that cannot be written is silently left alone.
    void Grabar(const QString &ArchivoIni, const QString &Seccion, const QString &LLave,
                const QVariant &Valor) const;
};

// Text form of a value as the settings and property writers store it:
// numbers in decimal (no exponent for integral doubles), true -1, false 0.
QString SettingText(const QVariant &value);

// Full path of the settings file (where GS reads and SS writes).
QString SettingsFilePath();
// One key of the settings file as cini().Leer(section, key,
// SettingsFilePath()) reads it, with one look at the file for both.
QString LeerAjuste(const QString &section, const QString &key);
// The settings file as it is now, looked up and parsed once, for a run of
// lookups with nothing written in between: each read("") answers as
// LeerAjuste (and so GS) would at this moment.
rf::IniContents AjustesActuales();

// The settings delivered with the program: "ramifloxia.default.ini" in the
// program folder.
QString DeliveredSettingsPath();
// A new installation's settings: when there is no settings file yet where
// the program reads it (SettingsFilePath, so the per-user folder when the
// program folder is read-only), the delivered settings are copied there.
// An existing settings file is never written. True when a file was made.
bool InstalarAjustesIniciales();

// One key of the settings file; an empty value gives gsDefault back unchanged
// (whatever its type), otherwise the value as text.
QVariant GS(const QString &gsSection, const QString &gsKey, const QVariant &gsDefault = QString());
// Writes one key of the settings file as text.
void SS(const QString &ssSection, const QString &ssKey, const QVariant &ssValue);

// ---- colour dialog with remembered custom colours ----

// Fixed-width upper-case hexadecimal: iZeros - 1 zeros before the digits of
// lHex (two's complement when negative), of which the last iZeros characters.
QString ZHex(int32_t lHex, int16_t iZeros);
// The custom colour table (common::CustomColors) as 64 groups "00XX".
QString UtoH();
// Fills the custom colour table from its hexadecimal form ("" empties it).
void HtoU(const QString &strHex);

