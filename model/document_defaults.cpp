// A new diagram's values: the document defaults and box 0 from the
// settings file, the paper limits, the settings sources they are read
// through, and which diagram is open.
#include "model/document.h"

#include "model/document_convert.h"
#include "model/settings.h"

#include <optional>

namespace rf {

QStringList ProgramVersionParts()
{
    return {QStringLiteral("5"), QStringLiteral("0"), QStringLiteral("238")};
}

SettingsSource::~SettingsSource() = default;

QVariant SettingsSource::GS(const QString &section, const QString &key, const QVariant &def)
{
    const QString value = Leer(section, key);
    return value.isEmpty() ? def : QVariant(value);
}

namespace {

// The program's settings file, looked at afresh for each key as GS and cini
// read it.
class ProgramSettingsSource : public SettingsSource {
public:
    QString Leer(const QString &section, const QString &key) override
    {
        return LeerAjuste(section, key);
    }
};

// The program's settings file looked up and parsed at the first lookup and
// kept for the rest of a run of lookups with nothing written in between:
// each answer is the one GS and cini would give at that moment.
class SettingsFileAsItIs : public SettingsSource {
public:
    QString Leer(const QString &section, const QString &key) override
    {
        if (!file_)
            file_.emplace(AjustesActuales());
        return file_->read(section, key, QString(QLatin1String("")));
    }

private:
    std::optional<IniContents> file_;
};

constexpr qint32 RGB(int r, int g, int b) { return r | (g << 8) | (b << 16); }

// One setting's value in a new diagram (ResetDefault).
template <typename T>
void ResetSetting(T &, docset::KeepT)
{
}
template <typename T, typename V>
void ResetSetting(T &field, const V &value)
{
    field = T(value);
}

}  // namespace

void Document::ResetDefault(SettingsSource &settings)
{
    Touch();
    auto gs = [&](const char *key) {
        return settings.GS(QStringLiteral("defaults"), QLatin1String(key), QString()).toString();
    };
    // Numeric keys of "defaults": absent, empty or not a number gives our
    // own fallback (the box as designed into the window).
    auto gsInt16 = [&](const char *key, qint16 fallback) {
        const QString t = gs(key);
        const auto v = t.trimmed().isEmpty() ? std::nullopt : VarToInt16(t);
        return v ? *v : fallback;
    };
    auto gsSingle = [&](const char *key, float fallback) {
        const QString t = gs(key);
        const auto v = t.trimmed().isEmpty() ? std::nullopt : VarToFloat(t);
        return v ? *v : fallback;
    };

    {
        // Each setting takes the `reset` value of its line in the table;
        // those marked Keep stay as they are.
        using namespace docset;
#define RF_SETTING(type, name, reset, file, text, byname) ResetSetting(name, reset);
#include "model/document_settings.def"
#undef RF_SETTING
    }

    SetContSize(8535, 7095);

    const BoxData design = BoxData::DesignBox0();
    BoxData &b = cuadro_.front();
    b.Tag.clear();
    b.Margin = 0;
    b.BorderStyle = 0;
    b.AutoSize = false;
    b.FontBold = false;
    b.FontItalic = false;
    b.FontUnderline = false;
    b.FontStrikethru = false;
    // An absent or empty "defcaption" leaves box 0 without a caption.
    b.Caption = gs("defcaption");
    b.BackColor = RGB(252, 227, 154);
    b.ForeColor = 0;
    const QString font = gs("deffont");
    b.FontName = font.trimmed().isEmpty() ? design.FontName : font;
    b.FontSize = gsInt16("deffontsize", design.FontSize);
    b.TRANSPARENT = gs("deftrans") == QLatin1String("1");
    b.Alignment = gsInt16("defalign", design.Alignment);
    // A size no box can have (below zero) is the design's.
    b.Width = FitBoxSize(gsSingle("defwidth", design.Width)).value_or(design.Width);
    b.Height = FitBoxSize(gsSingle("defheight", design.Height)).value_or(design.Height);
    b.Top = gsSingle("deftop", design.Top);
    b.Left = gsSingle("defleft", design.Left);
    b.UsePicture = false;
    NotifyBoxReplaced(0);
}

void Document::ResetDefault()
{
    // Its lookups follow one another with nothing written in between.
    SettingsFileAsItIs settings;
    ResetDefault(settings);
}

void Document::NuevoEsquema(SettingsSource &settings)
{
    RemoveAllButBox0();
    ClearLinks();
    ResetDefault(settings);
    FixCuadrosel();
    esquema_ = NextRevision();
    tieneArchivo_ = false;
}

void Document::AbiertoDesde(const QString &Ruta)
{
    NombreActual = Ruta;
    esquema_ = NextRevision();
    tieneArchivo_ = true;
}

void Document::RecordarPdf(const QString &path)
{
    UltimoPdf = path;
    pdfEsquema_ = esquema_;
    pdfArchivo_ = tieneArchivo_ ? NombreActual : QString();
}

QString Document::UltimoPdfDelEsquema() const
{
    // A document opened again is the same document; a new diagram is only
    // itself.
    const bool mismo = tieneArchivo_ ? !pdfArchivo_.isEmpty() && pdfArchivo_ == NombreActual
                                     : pdfArchivo_.isEmpty() && pdfEsquema_ == esquema_;
    return mismo ? UltimoPdf : QString();
}

void Document::NuevoEsquema() { NuevoEsquema(ProgramSettings()); }

void Document::RecuperarINI(SettingsSource &settings)
{
    const QString section = QStringLiteral("paperlimits");
    dibujarlimites = settings.Leer(section, QStringLiteral("drawpaperlimits")) == QLatin1String("1");
    AnchoPapel = settings.Leer(section, QStringLiteral("paperwidth"));
    AltoPapel = settings.Leer(section, QStringLiteral("paperheight"));
}

void Document::RecuperarINI()
{
    SettingsFileAsItIs settings;
    RecuperarINI(settings);
}

SettingsSource &Document::ProgramSettings()
{
    static ProgramSettingsSource source;
    return source;
}

}  // namespace rf
