/*
 * Calls the methods and reads or writes the properties of a QObject by name, in any letter case,
 * converting loosely typed values to the declared types. A call tries the object's own members,
 * then the face installed last, then the toolkit's members, and, for a call of kind Any, the child
 * objects by name. Declared members are found through an index built once per class and shared
 * under a mutex, while dynamic properties and children are looked up afresh. What cannot be found
 * or converted ends as a DispatchError, which tryCall turns into an empty result.
 */
#include "platform/dispatch.h"

#include <QHash>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QQueue>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <map>
#include <mutex>
#include <vector>

namespace rf {

namespace {

// Each text meets its number where it is thrown, for example 13 with kTypeMismatch and 438 with
// kNoMember.
const char *kOverflow = "Overflow";
const char *kTypeMismatch = "Type mismatch";
const char *kNotSet = "Object variable or With block variable not set";
const char *kReadOnly = "Set not supported (read-only property)";
const char *kWriteOnly = "Get not supported (write-only property)";
const char *kNoMember = "Object doesn't support this property or method";
const char *kWrongCount = "Wrong number of arguments or invalid property assignment";
const char *kInvalidCall = "Invalid procedure call or argument";

// The conversions do not know which member they work for and leave `member` empty; callMethod and
// writeProperty build the error again with the name.
DispatchError error(int number, const char *text, const QString &member = QString())
{
    return DispatchError(number, QString::fromLatin1(text), member);
}

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool isIntegral(int id)
{
    switch (id) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::Long: case QMetaType::ULong:
    case QMetaType::LongLong: case QMetaType::ULongLong: case QMetaType::Short:
    case QMetaType::UShort: case QMetaType::Char: case QMetaType::SChar: case QMetaType::UChar:
    case QMetaType::Char16: case QMetaType::Char32:
        return true;
    default:
        return false;
    }
}

// Bool belongs here so that convert sends it to numberText, which writes it as a word; toNumber
// has dealt with it before it asks.
bool isNumeric(int id)
{
    return isIntegral(id) || id == QMetaType::Double || id == QMetaType::Float
        || id == QMetaType::Bool;
}

bool isText(int id)
{
    return id == QMetaType::QString || id == QMetaType::QByteArray || id == QMetaType::QChar;
}

// A number read from text as late-bound calls of the plug-in interface read it: blanks
// trimmed, decimal point ".", "&H"/"&O" prefixes for hexadecimal and octal.
std::optional<double> parseNumber(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    bool ok = false;
    if (t.startsWith(QLatin1String("&H"), Qt::CaseInsensitive)) {
        const qlonglong v = t.mid(2).toLongLong(&ok, 16);
        // "&HFFFF" is a 16-bit -1 and "&HFFFFFFFF" a 32-bit -1 in the plug-in interface.
        if (!ok)
            return std::nullopt;
        // Up to four digits wrap at 16 bits: "&H8000" is 32768, above 0x7FFF, and becomes -32768,
        // while "&H7FFF" stays 32767.
        if (t.size() - 2 <= 4 && v > 0x7FFF)
            return double(v - 0x10000);
        // The digits written decide, not the value: "&HFFFF" is -1, but "&H0000FFFF" has eight
        // digits, is below the 32-bit limit and stays 65535.
        if (t.size() - 2 <= 8 && v > 0x7FFFFFFF)
            return double(v - 0x100000000LL);
        return double(v);
    }
    if (t.startsWith(QLatin1String("&O"), Qt::CaseInsensitive)) {
        const qlonglong v = t.mid(2).toLongLong(&ok, 8);
        return ok ? std::optional<double>(double(v)) : std::nullopt;
    }
    const double d = t.toDouble(&ok);
    if (ok && std::isfinite(d))
        return d;
    // The words numberText writes for booleans read back as the numbers toNumber gives them.
    if (sameName(t, QLatin1String("True")))
        return -1.0;
    if (sameName(t, QLatin1String("False")))
        return 0.0;
    return std::nullopt;
}

// The value as a number: booleans are -1 and 0, Empty is 0.
double toNumber(const QVariant &v)
{
    const int id = v.metaType().id();
    if (!v.isValid() || id == QMetaType::Nullptr)
        return 0;
    if (id == QMetaType::Bool)
        return v.toBool() ? -1 : 0;
    if (isNumeric(id))
        return v.toDouble();
    if (isText(id)) {
        const std::optional<double> d = parseNumber(v.toString());
        if (!d)
            throw error(13, kTypeMismatch);
        return *d;
    }
    // Other types count as numbers only if QVariant itself can turn them into a double.
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok)
        throw error(13, kTypeMismatch);
    return d;
}

template <typename T>
QVariant integral(double d)
{
    const double r = std::nearbyint(d);
    if (!(r >= double(std::numeric_limits<T>::min()) && r <= double(std::numeric_limits<T>::max())))
        throw error(6, kOverflow);
    return QVariant::fromValue<T>(static_cast<T>(r));
}

// Picks the template by the type id known at run time, so that the QVariant holds exactly the
// declared type: invoke later passes the address of its content as that type.
QVariant toIntegral(double d, int id)
{
    switch (id) {
    case QMetaType::Int: return integral<int>(d);
    case QMetaType::UInt: return integral<uint>(d);
    case QMetaType::Long: return integral<long>(d);
    case QMetaType::ULong: return integral<ulong>(d);
    case QMetaType::LongLong: return integral<qlonglong>(d);
    case QMetaType::ULongLong: return integral<qulonglong>(d);
    case QMetaType::Short: return integral<short>(d);
    case QMetaType::UShort: return integral<ushort>(d);
    case QMetaType::Char: return integral<char>(d);
    case QMetaType::SChar: return integral<signed char>(d);
    case QMetaType::UChar: return integral<uchar>(d);
    case QMetaType::Char16: return integral<char16_t>(d);
    case QMetaType::Char32: return integral<char32_t>(d);
    default: throw error(13, kTypeMismatch);
    }
}

QString numberText(const QVariant &v)
{
    const int id = v.metaType().id();
    if (id == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    // Fifteen digits hide the noise of binary fractions: 0.1 + 0.2 is written "0.3". A float
    // carries fewer digits and gets seven.
    if (id == QMetaType::Double || id == QMetaType::Float)
        return QString::number(v.toDouble(), 'g', id == QMetaType::Float ? 7 : 15);
    return v.toString();
}

// Null is an answer as well as a failure here: no value or a null pointer means "no object" with
// *ok true, and *ok is false only for a value that is not an object pointer.
QObject *objectOf(const QVariant &v, bool *ok)
{
    *ok = true;
    if (!v.isValid() || v.metaType().id() == QMetaType::Nullptr)
        return nullptr;
    if (v.metaType().flags() & QMetaType::PointerToQObject)
        return v.value<QObject *>();
    *ok = false;
    return nullptr;
}

// An overload chosen for a call. `values` holds one entry per parameter, already of that
// parameter's type, because invoke hands out raw pointers to them.
struct Invocation
{
    QMetaMethod method;
    std::vector<QVariant> values; // converted arguments
};

QVariant invoke(QObject *object, const Invocation &inv, const QString &name)
{
    const QMetaMethod &m = inv.method;
    // QGenericArgument keeps only a pointer to the type's name, so the byte arrays must live until
    // the call is over. When the vector grows it moves the arrays, not the characters they point
    // to.
    std::vector<QByteArray> typeNames;
    QGenericArgument args[10];
    for (int i = 0; i < m.parameterCount(); ++i) {
        typeNames.push_back(m.parameterTypeName(i));
        // A parameter that is itself a QVariant gets the address of the whole variant; any other
        // gets the address of the value inside it.
        args[i] = QGenericArgument(typeNames.back().constData(),
                                   m.parameterMetaType(i).id() == QMetaType::QVariant
                                       ? static_cast<const void *>(&inv.values[size_t(i)])
                                       : inv.values[size_t(i)].constData());
    }
    QVariant result;
    QGenericReturnArgument ret;
    const QMetaType rt = m.returnMetaType();
    // The call writes its return value straight into `result`. For a QVariant that is the variant
    // itself; for another type the variant must first hold a constructed value of that type to
    // give the call a place to write. A void method leaves `result` invalid.
    if (rt.id() == QMetaType::QVariant) {
        ret = QGenericReturnArgument("QVariant", &result);
    } else if (rt.isValid() && rt.id() != QMetaType::Void) {
        result = QVariant(rt);
        ret = QGenericReturnArgument(m.typeName(), result.data());
    }
    // The direct connection runs the method on this thread before invoke returns; the arguments
    // and the place for the result are locals here and would not survive a queued call.
    const bool ok = m.invoke(object, Qt::DirectConnection, ret, args[0], args[1], args[2], args[3],
                             args[4], args[5], args[6], args[7], args[8], args[9]);
    if (!ok)
        throw error(5, kInvalidCall, name);
    return result;
}

// Which members a lookup takes: those declared by the program's own classes
// or those of the toolkit's classes (QObject, QWidget, QTimer...).
enum class Scope { Own, Toolkit };

// Goes by the name alone: "QTimer" passes, "Queue" does not, for its second letter is small, and a
// name in a namespace such as "rf::" fails at the first letter. A program class named with Q and a
// capital would count as the toolkit's.
bool isToolkitClass(const QMetaObject *mo)
{
    const char *n = mo->className();
    return n[0] == 'Q' && n[1] >= 'A' && n[1] <= 'Z';
}

// The most derived toolkit class of `mo`: members with an index below its
// counts are the toolkit's.
const QMetaObject *toolkitBase(const QMetaObject *mo)
{
    for (; mo; mo = mo->superClass())
        if (isToolkitClass(mo))
            return mo;
    return nullptr;
}

// The members of a class that a lookup by name takes, by name in folded
// case, for each scope; each name's indices run from the last (the most
// derived class first). A class's members are fixed for the run (plug-in
// libraries stay loaded to its end), so each class is listed once: a plug-
// in's calls by name would otherwise go through every member of the window
// at each call.
struct NamedMembers
{
    using ByName = QHash<QString, std::vector<int>>;
    ByName methods[2];     // public methods and slots, by Scope
    ByName properties[2];  // by Scope

    explicit NamedMembers(const QMetaObject *mo)
    {
        // Qt numbers inherited members before a class's own, so the base's count is the first
        // index beyond the toolkit: with a count of 40, index 39 is Toolkit and 40 is Own. Without
        // a toolkit base the count is 0 and all members are Own.
        const QMetaObject *base = toolkitBase(mo);
        const auto scopeOf = [](int index, int toolkitCount) {
            return int(index < toolkitCount ? Scope::Toolkit : Scope::Own);
        };
        const int toolkitMethods = base ? base->methodCount() : 0;
        for (int i = mo->methodCount() - 1; i >= 0; --i) {
            const QMetaMethod m = mo->method(i);
            // Signals, constructors and members that are not public stay out of the list, so a
            // lookup by name does not see them.
            if ((m.methodType() == QMetaMethod::Method || m.methodType() == QMetaMethod::Slot)
                && m.access() == QMetaMethod::Public)
                methods[scopeOf(i, toolkitMethods)][QString::fromLatin1(m.name()).toCaseFolded()].push_back(i);
        }
        const int toolkitProperties = base ? base->propertyCount() : 0;
        for (int i = mo->propertyCount() - 1; i >= 0; --i)
            properties[scopeOf(i, toolkitProperties)][QString::fromLatin1(mo->property(i).name()).toCaseFolded()]
                .push_back(i);
    }
};

const NamedMembers &namedMembers(const QMetaObject *mo)
{
    static std::mutex lock;
    static std::map<const QMetaObject *, NamedMembers> classes;
    // The lock covers the lookup and the building of a missing entry. The reference returned stays
    // good after it is released: map entries do not move when others are added, and none is
    // changed or erased.
    std::lock_guard<std::mutex> guard(lock);
    return classes.try_emplace(mo, mo).first->second;
}

// The indices of `list` for `name` in any letter case, none when there are none.
const std::vector<int> *indicesNamed(const NamedMembers::ByName &list, const QString &name)
{
    // Names must be folded here as they were when the list was built, or the lookup misses them.
    const auto it = list.constFind(name.toCaseFolded());
    return it == list.constEnd() ? nullptr : &*it;
}

// The callable methods named `name` in that scope, most derived class first,
// those whose name has the same case first.
std::vector<QMetaMethod> methodsNamed(const QObject *object, const QString &name, Scope scope)
{
    std::vector<QMetaMethod> exact, other;
    const QMetaObject *mo = object->metaObject();
    if (const std::vector<int> *indices = indicesNamed(namedMembers(mo).methods[int(scope)], name))
        for (const int i : *indices) {
            const QMetaMethod m = mo->method(i);
            (QLatin1StringView(m.name()) == name ? exact : other).push_back(m);
        }
    exact.insert(exact.end(), other.begin(), other.end());
    return exact;
}

// The property named `name` in that scope, most derived class first: the
// first of the same case, else the first in any case.
std::optional<QMetaProperty> propertyNamed(const QObject *object, const QString &name, Scope scope)
{
    const QMetaObject *mo = object->metaObject();
    const std::vector<int> *indices = indicesNamed(namedMembers(mo).properties[int(scope)], name);
    if (!indices)
        return std::nullopt;
    for (const int i : *indices)
        if (const QMetaProperty p = mo->property(i); QLatin1StringView(p.name()) == name)
            return p;
    return mo->property(indices->front());
}

// Dynamic properties belong to one object and can change during the run, so they are not in
// NamedMembers. The same letter case wins at once; otherwise the first name that differs only in
// case is taken.
std::optional<QByteArray> dynamicPropertyNamed(const QObject *object, const QString &name)
{
    std::optional<QByteArray> other;
    for (const QByteArray &n : object->dynamicPropertyNames()) {
        const QString text = QString::fromUtf8(n);
        if (text == name)
            return n;
        if (!other && sameName(text, name))
            other = n;
    }
    return other;
}

// The faces installed, the latest last.
std::vector<DispatchFace *> &InstalledFaces()
{
    // Holds plain pointers and owns none: a face has to live at least as long as its installation.
    static std::vector<DispatchFace *> faces;
    return faces;
}

// Calls the first overload whose parameter count matches; nullopt when no
// overload has that many parameters.
std::optional<QVariant> callMethod(QObject *object, const std::vector<QMetaMethod> &methods,
                                   const QString &name, const QVariantList &args)
{
    std::optional<DispatchError> firstError;
    bool countMatched = false;
    for (const QMetaMethod &m : methods) {
        if (m.parameterCount() != args.size())
            continue;
        countMatched = true;
        Invocation inv{m, {}};
        try {
            // All arguments are converted before anything is called, so an overload that does not
            // fit has no effect. Given the text "abc", an overload taking an int fails with 13 and
            // the next one, taking a QString, is still tried.
            for (int i = 0; i < m.parameterCount(); ++i)
                inv.values.push_back(Dispatch::convert(args[i], m.parameterMetaType(i)));
        } catch (const DispatchError &e) {
            if (!firstError)
                firstError = DispatchError(e.number, e.description, name);
            continue;
        }
        // Outside the try, so that an error from invoke ends the call instead of going on to
        // another overload.
        return invoke(object, inv, name);
    }
    // The first failure is reported only when no overload with the right count took the arguments.
    // When none has that count the result is nullopt, and the caller goes on looking elsewhere.
    if (countMatched && firstError)
        throw *firstError;
    return std::nullopt;
}

QVariant readProperty(QObject *object, const QMetaProperty &p, const QString &name)
{
    if (!p.isReadable())
        throw error(394, kWriteOnly, name);
    return p.read(object);
}

void writeProperty(QObject *object, const QMetaProperty &p, const QString &name, const QVariant &v)
{
    if (!p.isWritable())
        throw error(383, kReadOnly, name);
    QVariant value;
    try {
        value = p.metaType().id() == QMetaType::QVariant ? v : Dispatch::convert(v, p.metaType());
    } catch (const DispatchError &e) {
        throw DispatchError(e.number, e.description, name);
    }
    if (!p.write(object, value))
        throw error(13, kTypeMismatch, name);
}

// The child is held as a plain QObject pointer whatever its class; given back as an argument, it
// passes objectOf and has its class checked by convert.
QVariant childResult(QObject *child)
{
    return QVariant::fromValue<QObject *>(child);
}

} // namespace

DispatchError::DispatchError(int n, const QString &text, const QString &name)
    : number(n), description(text), member(name)
{
    // The text is built now because what() may not throw and returns a pointer that must last as
    // long as the error. Number 13 for the member Width reads "13: Type mismatch (Width)".
    m_what = QStringLiteral("%1: %2").arg(n).arg(text).toUtf8();
    if (!name.isEmpty())
        m_what += " (" + name.toUtf8() + ")";
}

const char *DispatchError::what() const noexcept
{
    return m_what.constData();
}

// Elements of a control array are told apart by object name: element 2 of "Text1" is the object
// named "Text1(2)".
QString Dispatch::arrayElementName(const QString &name, int index)
{
    return name + QLatin1Char('(') + QString::number(index) + QLatin1Char(')');
}

QObject *Dispatch::findChild(QObject *object, const QString &name, std::optional<int> index)
{
    // An empty name is refused because it would match the first object that has no name.
    if (!object || name.isEmpty())
        return nullptr;
    const QString wanted = index ? arrayElementName(name, *index) : name;
    // The queue makes the search go level by level, so a direct child is found before a deeper
    // object of the same name. The object itself is not a candidate.
    QQueue<QObject *> queue;
    for (QObject *c : object->children())
        queue.enqueue(c);
    while (!queue.isEmpty()) {
        QObject *o = queue.dequeue();
        if (sameName(o->objectName(), wanted))
            return o;
        for (QObject *c : o->children())
            queue.enqueue(c);
    }
    return nullptr;
}

// Gives a value of exactly the target type or throws; it never returns a value of another type
// except for a QVariant target, which takes anything.
QVariant Dispatch::convert(const QVariant &value, QMetaType target)
{
    const int id = target.id();
    // Leaving a value of the right type alone also keeps a 64-bit integer exact, since the number
    // path below goes through a double.
    if (id == QMetaType::QVariant || value.metaType() == target)
        return value;
    // Text takes this path too: "12.5" is read as 12.5 and rounded to 12 for an int, and true
    // becomes -1.
    if (isIntegral(id))
        return toIntegral(toNumber(value), id);
    if (id == QMetaType::Double)
        return QVariant(toNumber(value));
    if (id == QMetaType::Float) {
        const double d = toNumber(value);
        // Only a finite number too large for a float overflows; an infinity passes as it is.
        if (std::isfinite(d) && std::fabs(d) > double(std::numeric_limits<float>::max()))
            throw error(6, kOverflow);
        return QVariant(float(d));
    }
    // Text is read as a number first, so "False" and "0" give false, "True" gives true, and a word
    // that is no number is a mismatch.
    if (id == QMetaType::Bool)
        return QVariant(toNumber(value) != 0);
    if (id == QMetaType::QString) {
        if (!value.isValid())
            return QVariant(QString(QLatin1String("")));
        // Comes before QVariant's own conversion so that numberText decides the digits and the
        // words for booleans.
        if (isNumeric(value.metaType().id()))
            return QVariant(numberText(value));
        if (value.canConvert(target))
            return QVariant(value.toString());
        throw error(13, kTypeMismatch);
    }
    if (target.flags() & QMetaType::PointerToQObject) {
        bool ok = false;
        QObject *o = objectOf(value, &ok);
        if (!ok)
            throw error(13, kTypeMismatch);
        // A null pointer fits any object type; an object must be of the target's class or derived
        // from it.
        const QMetaObject *tmo = target.metaObject();
        if (o && tmo && !o->metaObject()->inherits(tmo))
            throw error(13, kTypeMismatch);
        // The variant is made with the target's own pointer type, not QObject's, because invoke
        // passes its content under that type.
        return QVariant(target, &o);
    }
    // QVariant converts in place, so the work is done on a copy. An invalid value has no form in
    // these remaining types and is a mismatch.
    QVariant copy = value;
    if (copy.isValid() && copy.canConvert(target) && copy.convert(target))
        return copy;
    throw error(13, kTypeMismatch);
}

namespace {

// Methods, then properties, of one scope. Sets *handled when the name was
// found and answered; *methodNamed when a method of that name exists.
QVariant callScope(QObject *object, const QString &name, const QVariantList &args, CallKind kind,
                   Scope scope, bool *handled, bool *methodNamed)
{
    *handled = false;
    if (kind == CallKind::Any || kind == CallKind::Method) {
        const std::vector<QMetaMethod> methods = methodsNamed(object, name, scope);
        *methodNamed = *methodNamed || !methods.empty();
        // A wrong argument count falls through to the properties of the same name; a failed
        // conversion throws and ends the whole lookup.
        if (const std::optional<QVariant> r = callMethod(object, methods, name, args)) {
            *handled = true;
            return *r;
        }
    }
    if (kind == CallKind::Method)
        return QVariant();

    const std::optional<QMetaProperty> p = propertyNamed(object, name, scope);
    // Dynamic properties count as the object's own: they are asked for in the Own scope alone, and
    // only when no declared property has the name.
    const std::optional<QByteArray> dyn =
        p || scope != Scope::Own ? std::nullopt : dynamicPropertyNamed(object, name);
    if (!p && !dyn)
        return QVariant();
    // For kind Any the number of arguments decides: none reads and one writes.
    const bool read = kind == CallKind::Get || (kind == CallKind::Any && args.isEmpty());
    const bool write = kind == CallKind::Let || (kind == CallKind::Any && args.size() == 1);
    if (read && args.isEmpty()) {
        *handled = true;
        return p ? readProperty(object, *p, name) : object->property(dyn->constData());
    }
    if (write && args.size() == 1) {
        // A declared property converts the value to its type; a dynamic one has no declared type
        // and stores it as given.
        if (p)
            writeProperty(object, *p, name, args[0]);
        else
            object->setProperty(dyn->constData(), args[0]);
        *handled = true;
        return QVariant();
    }
    // The property exists but the arguments suit neither reading nor writing, so the search stops
    // here and neither the face nor a later scope is asked.
    throw error(450, kWrongCount, name);
}

} // namespace

// Installations stack up: the newest face answers, and when it goes the one before it answers
// again.
DispatchFaceInstallation::DispatchFaceInstallation(DispatchFace &face) : m_face(&face)
{
    InstalledFaces().push_back(m_face);
}

DispatchFaceInstallation::~DispatchFaceInstallation()
{
    auto &faces = InstalledFaces();
    // Searching from the back takes out the latest entry of this face even if others were
    // installed after it. A reverse iterator's base lies one past its element, hence the step
    // before base(): with faces A and B, removing A gives the beginning of the list.
    const auto it = std::find(faces.rbegin(), faces.rend(), m_face);
    if (it != faces.rend())
        faces.erase(std::next(it).base());
}

DispatchFace *Dispatch::face()
{
    const auto &faces = InstalledFaces();
    return faces.empty() ? nullptr : faces.back();
}

DispatchFace::~DispatchFace() = default;

QVariant Dispatch::call(QObject *object, const QString &name, const QVariantList &args,
                        CallKind kind)
{
    if (!object)
        throw error(91, kNotSet, name);

    bool methodNamed = false;
    bool handled = false;
    // The object's own members first, then the control face of plug-ins, then what the
    // toolkit's classes declare.
    QVariant r = callScope(object, name, args, kind, Scope::Own, &handled, &methodNamed);
    if (handled)
        return r;
    // A face can take over a name the toolkit declares, but not one that the object's own class
    // answers. When Call returns false the search goes on.
    if (DispatchFace *face = Dispatch::face()) {
        QVariant faceResult;
        if (face->Call(object, name, args, kind, &faceResult))
            return faceResult;
    }
    r = callScope(object, name, args, kind, Scope::Toolkit, &handled, &methodNamed);
    if (handled)
        return r;
    // Both scopes have been searched: 450 says that a method has this name but not this number of
    // parameters, 438 that there is none.
    if (kind == CallKind::Method)
        throw methodNamed ? error(450, kWrongCount, name) : error(438, kNoMember, name);
    if (kind != CallKind::Any)
        throw error(438, kNoMember, name);

    // Named children and control-array elements.
    if (args.isEmpty()) {
        if (QObject *c = findChild(object, name))
            return childResult(c);
    } else if (args.size() == 1) {
        // An argument that does not convert to an int leaves `index` empty, and the call then ends
        // in one of the errors below rather than in a type mismatch.
        std::optional<int> index;
        try {
            index = Dispatch::convert(args[0], QMetaType::fromType<int>()).toInt();
        } catch (const DispatchError &) {
        }
        if (index) {
            if (QObject *c = findChild(object, name, index))
                return childResult(c);
        }
    }
    // A name known as a method or a child was used with the wrong arguments; any other name is
    // unknown.
    if (methodNamed || findChild(object, name))
        throw error(450, kWrongCount, name);
    throw error(438, kNoMember, name);
}

// An empty optional means failure, while a method that returns nothing gives an optional holding
// an invalid QVariant. Only DispatchError is caught, and `err` is left untouched on success.
std::optional<QVariant> Dispatch::tryCall(QObject *object, const QString &name,
                                          const QVariantList &args, DispatchError *err,
                                          CallKind kind)
{
    try {
        return call(object, name, args, kind);
    } catch (const DispatchError &e) {
        if (err)
            *err = e;
        return std::nullopt;
    }
}

// Kind Get reaches properties and the face only: a method or a child of that name is not tried,
// unlike with kind Any.
QVariant Dispatch::get(QObject *object, const QString &name)
{
    return call(object, name, {}, CallKind::Get);
}

void Dispatch::set(QObject *object, const QString &name, const QVariant &value)
{
    call(object, name, {value}, CallKind::Let);
}

bool Dispatch::hasMember(QObject *object, const QString &name)
{
    if (!object)
        return false;
    // Looks in the same places as call, with the walk through all children last. It checks names
    // only, so a call may still fail on its arguments or on a property that cannot be read or
    // written.
    return !methodsNamed(object, name, Scope::Own).empty() || propertyNamed(object, name, Scope::Own)
        || dynamicPropertyNamed(object, name) || (face() && face()->Has(object, name))
        || !methodsNamed(object, name, Scope::Toolkit).empty()
        || propertyNamed(object, name, Scope::Toolkit) || findChild(object, name);
}

} // namespace rf
