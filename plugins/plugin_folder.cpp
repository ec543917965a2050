/*
 * Finds plug-in libraries in one folder, reads their descriptive metadata and creates objects from
 * them by class name. Questions about a library go through its metadata block, which Qt reads
 * without loading the library; only creating an object loads it. Loaded libraries sit in one
 * process-wide table keyed by absolute path, and each is handed the shared call service before it
 * enters that table. Exceptions are turned into values on both sides: calls a library makes into
 * the program report an error number and text, and failures inside a library become a null result
 * with a reason.
 */
#include "plugins/plugin_folder.h"

#include "platform/dispatch.h"
#include "platform/paths.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QLibrary>
#include <QPluginLoader>
#include <QWidget>

#include <map>
#include <memory>

namespace rf::plugins {

namespace {

constexpr int kMaxValue = 254;

// Calls through the program's dispatcher; errors come back as values so
// that no exception crosses into a library.
class DispatchCaller final : public PluginCaller
{
public:
    QVariant Call(QObject *object, const QString &name, const QVariantList &args, int kind,
                  int *errorNumber, QString *errorText) override
    {
        if (errorNumber)
            *errorNumber = 0;
        if (errorText)
            errorText->clear();
        // A kind outside the three named ones is not an error: it stays Any and the dispatcher
        // gets the call unrestricted.
        CallKind k = CallKind::Any;
        switch (kind) {
        case Method: k = CallKind::Method; break;
        case Get: k = CallKind::Get; break;
        case Let: k = CallKind::Let; break;
        default: break;
        }
        try {
            return Dispatch::call(object, name, args, k);
        } catch (const DispatchError &e) {
            // Only this handler can pass on a specific number; the two below know none and report
            // 440.
            if (errorNumber)
                *errorNumber = e.number;
            if (errorText)
                *errorText = e.description;
        } catch (const std::exception &e) {
            if (errorNumber)
                *errorNumber = 440;
            if (errorText)
                *errorText = QString::fromLocal8Bit(e.what());
        } catch (...) {
            if (errorNumber)
                *errorNumber = 440;
            if (errorText)
                *errorText = QStringLiteral("Automation error");
        }
        return QVariant();
    }
};

// The metadata block a plug-in library of this program carries; empty for
// any other file.
QJsonObject MetaDataOf(const QString &path)
{
    // isLibrary looks at the file name's suffix only, so the IID test below is what tells this
    // program's plug-ins from other libraries, including other Qt plug-ins.
    if (!QFileInfo(path).isFile() || !QLibrary::isLibrary(path))
        return {};
    QPluginLoader loader(path);
    const QJsonObject all = loader.metaData();
    if (all.value(QStringLiteral("IID")).toString() != QLatin1String(RAMIFLOXIA_PLUGIN_IID))
        return {};
    return all.value(QStringLiteral("MetaData")).toObject();
}

// Loaded libraries stay loaded for the whole run: their objects live as long.
std::map<QString, std::unique_ptr<QPluginLoader>> &Loaders()
{
    static std::map<QString, std::unique_ptr<QPluginLoader>> loaders;
    return loaders;
}

PluginLibrary *LibraryAt(const QString &path, QString *error)
{
    // The absolute path makes a relative and a full spelling of one file share a single table
    // entry.
    const QString key = QFileInfo(path).absoluteFilePath();
    auto &loaders = Loaders();
    auto it = loaders.find(key);
    if (it == loaders.end()) {
        if (MetaDataOf(key).isEmpty()) {
            if (error)
                *error = QStringLiteral("not a plug-in library: ") + key;
            return nullptr;
        }
        auto loader = std::make_unique<QPluginLoader>(key);
        // Loading runs the library's own start-up code and makes its root
        // object: nothing it throws may leave here.
        QObject *root = nullptr;
        try {
            root = loader->instance();
        } catch (...) {
            if (error)
                *error = QStringLiteral("the library failed while loading: ") + key;
            return nullptr;
        }
        // The cast yields null both when loading gave no root object and when that object lacks
        // the interface, so one test covers both.
        auto *lib = qobject_cast<PluginLibrary *>(root);
        if (!lib) {
            if (error)
                *error = loader->errorString();
            return nullptr;
        }
        try {
            lib->SetCaller(&Caller());
        } catch (...) {
            if (error)
                *error = QStringLiteral("the library failed while loading: ") + key;
            return nullptr;
        }
        // Stored only after every step succeeded: a library that failed is not remembered, and the
        // next call tries it again from the start.
        it = loaders.emplace(key, std::move(loader)).first;
    }
    return qobject_cast<PluginLibrary *>(it->second->instance());
}

} // namespace

PluginCaller &Caller()
{
    static DispatchCaller caller;
    return caller;
}

VersionStrings GetVersionStrings(const QString &path)
{
    VersionStrings v;
    const QJsonObject meta = MetaDataOf(path);
    if (meta.isEmpty())
        return v;
    // A missing or non-string value becomes "?", while a present but empty string stays empty. A
    // text of 300 characters keeps its first 254.
    auto read = [&meta](const char *name) {
        const QJsonValue value = meta.value(QLatin1String(name));
        if (!value.isString())
            return QStringLiteral("?");
        return value.toString().left(kMaxValue);
    };
    v.CompanyName = read("CompanyName");
    v.FileDescription = read("FileDescription");
    v.FileVersion = read("FileVersion");
    v.InternalName = read("InternalName");
    v.LegalCopyright = read("LegalCopyright");
    v.OriginalFileName = read("OriginalFileName");
    v.ProductName = read("ProductName");
    v.ProductVersion = read("ProductVersion");
    return v;
}

QString PluginFolder()
{
    return Paths::programFile(QStringLiteral("Plugins"));
}

QStringList PluginLibraries()
{
    QStringList out;
    const QDir dir(PluginFolder());
    if (!dir.exists())
        return out;
    const QStringList names = dir.entryList(QDir::Files, QDir::Name);
    // Chosen by suffix alone without opening the files, so libraries of another kind are listed
    // too; callers sort them out through the metadata.
    for (const QString &n : names)
        if (QLibrary::isLibrary(n))
            out << dir.filePath(n);
    return out;
}

// "qzm!Tools.Main" gives "Tools.Main", and "qzm!Tools" gives an empty text for want of a dot. The
// empty or "?" ProductName that GetVersionStrings can return also ends up empty here.
QString ProgIdOf(const QString &productName)
{
    if (!productName.startsWith(QLatin1String("qzm!"), Qt::CaseSensitive))
        return QString();
    if (!productName.contains(QLatin1Char('.')))
        return QString();
    return productName.mid(4);
}

QObject *CreateObject(const QString &path, const QString &progId, QWidget *parent, QString *error)
{
    PluginLibrary *lib = LibraryAt(path, error);
    if (!lib)
        return nullptr;
    QObject *obj = nullptr;
    try {
        obj = lib->CreateObject(progId, parent);
    } catch (const std::exception &e) {
        if (error)
            *error = QString::fromLocal8Bit(e.what());
        return nullptr;
    } catch (...) {
        // Whatever a library throws ends at this boundary.
        if (error)
            *error = QStringLiteral("the library failed creating ") + progId;
        return nullptr;
    }
    // Reached without an exception, so a null object here means the library did not make the
    // class; on success *error is left untouched.
    if (!obj && error)
        *error = QStringLiteral("no class ") + progId;
    return obj;
}

QString FindControlLibrary(const QString &progId)
{
    // A blank ProgID must stop here: a "Controls" item that is not a string reads as an empty text
    // and would match an empty one. Among several libraries listing the same control, the first by
    // file name wins.
    if (progId.trimmed().isEmpty())
        return QString();
    for (const QString &path : PluginLibraries()) {
        const QJsonArray controls = MetaDataOf(path).value(QStringLiteral("Controls")).toArray();
        for (const QJsonValue &c : controls)
            if (c.toString().compare(progId, Qt::CaseInsensitive) == 0)
                return path;
    }
    return QString();
}

} // namespace rf::plugins
