// The layering of the source folders, read from the source tree:
//  - the README's layout table gives the order, and the top-level
//    CMakeLists adds the folders in that order;
//  - no file includes a folder listed below its own;
//  - no files include each other in a circle (a header and its source
//    counted as one unit);
//  - each library's link list names exactly what its files include: the
//    folders and the Qt modules beyond Core and Gui, PUBLIC for what a header
//    includes and PRIVATE for what only sources include, in the table's order;
//  - each library of tests/support/CMakeLists.txt (stand-ins the tests,
//    benchmarks and fuzz targets share) links exactly the folders its files
//    include, so a test of a low folder can link it without the ones above.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLibraryInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// Reads the README, the CMakeLists files and the include lines of the tree as plain text and
// compares them with each other. Each test starts from TableOrder, whose row order ranks the
// folders, and most go on through SourceFolders, FilesOf and IncludesOf to learn what a folder
// really uses. Nothing is compiled or preprocessed, so the results rest on regular expressions and
// on how the files are written. Problems are mostly gathered into lists, so that one run names
// them together.
const QString kRoot = QStringLiteral(RAMIFLOXIA_SOURCE_DIR);

// Rows of the table that hold no library sources.
const QStringList kNotSources = {QStringLiteral("resources"), QStringLiteral("tests"),
                                 QStringLiteral("bench")};

// A file that cannot be opened gives an empty string, the same as an empty file. Callers therefore
// have to check that they found what they looked for, as the tests do with the table.
QString ReadText(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

// The folders of the README's layout table, top to bottom.
QStringList TableOrder()
{
    const QString readme = ReadText(kRoot + QStringLiteral("/README.md"));
    // The newline in front ties the match to the start of a line.
    const qsizetype start = readme.indexOf(QStringLiteral("\n## Layout"));
    if (start < 0)
        return {};
    // The search starts one further on so that it does not find the Layout heading again. Deeper
    // headings do not end the section, because "## " needs the space right after two signs.
    qsizetype end = readme.indexOf(QStringLiteral("\n## "), start + 1);
    if (end < 0)
        end = readme.size();
    // Takes only rows whose first cell is a single lower-case folder name with a slash, so the
    // table's heading and rule lines drop out. The multiline option lets ^ match at every line.
    static const QRegularExpression row(QStringLiteral(R"(^\| `([a-z_]+)/` \|)"),
                                        QRegularExpression::MultilineOption);
    QStringList out;
    auto it = row.globalMatch(readme.mid(start, end - start));
    while (it.hasNext())
        out << it.next().captured(1);
    return out;
}

// One include line of a file. The line number counts from 1 and serves the messages; angle tells
// <...> from "...".
struct Include
{
    QString target;  // as written: "model/document.h"
    int line = 0;
    bool angle = false;
};

// Matches line by line without regard to #if, so an include under any condition counts. One behind
// // does not, since only blanks may stand before the #. For #include "model/document.h" on the
// third line the entry is that path, 3 and false.
std::vector<Include> IncludesOf(const QString &path)
{
    static const QRegularExpression re(QStringLiteral(R"(^\s*#\s*include\s*([<"])([^">]+)[">])"));
    std::vector<Include> out;
    const QStringList lines = ReadText(path).split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const auto m = re.match(lines[i]);
        if (m.hasMatch())
            out.push_back({m.captured(2), int(i + 1), m.captured(1) == QLatin1String("<")});
    }
    return out;
}

// Source files of a folder relative to the root ("model/document.h"),
// with or without its subfolders.
QStringList FilesOf(const QString &folder, bool subfolders)
{
    QStringList out;
    QDirIterator it(kRoot + u'/' + folder, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                    subfolders ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
    // Paths relative to the root have the same form as the quoted includes, which lets the circle
    // test look one up among the other.
    while (it.hasNext())
        out << QDir(kRoot).relativeFilePath(it.next());
    // The directory iterator promises no order; sorting keeps the messages the same from run to
    // run.
    out.sort();
    return out;
}

// "model/document.h" gives "model" if the table lists that folder. A name without a slash, or with
// an unlisted first part, gives an empty string, which callers take as nothing to check.
QString FolderOfInclude(const QString &target, const QStringList &table)
{
    const qsizetype slash = target.indexOf(u'/');
    if (slash < 0)
        return QString();
    const QString top = target.left(slash);
    return table.contains(top) ? top : QString();
}

// Keeps the table's order and leaves out rows that have no folder on disk.
QStringList SourceFolders(const QStringList &table)
{
    QStringList out;
    for (const QString &f : table)
        if (!kNotSources.contains(f) && QFileInfo(kRoot + u'/' + f).isDir())
            out << f;
    return out;
}

std::string Joined(const QStringList &items)
{
    return items.join(QStringLiteral("\n  ")).toStdString();
}

TEST(Layers, TheReadmeTableAndTheBuildFollowOneOrder)
{
    const QStringList table = TableOrder();
    // Guards the rest: a changed README layout would otherwise yield an empty table that agrees
    // with anything.
    ASSERT_GE(table.size(), 10) << "no layout table found in README.md";
    const QString top = ReadText(kRoot + QStringLiteral("/CMakeLists.txt"));
    // Finds only calls with a bare lower-case name and nothing after it before the closing
    // bracket.
    static const QRegularExpression sub(QStringLiteral(R"(^\s*add_subdirectory\(([a-z_]+)\))"),
                                        QRegularExpression::MultilineOption);
    QStringList added;
    auto it = sub.globalMatch(top);
    while (it.hasNext()) {
        const QString f = it.next().captured(1);
        if (!kNotSources.contains(f))
            added << f;
    }
    ASSERT_FALSE(added.isEmpty());
    // The same folders put in the table's order. If the build adds a, c, b and the table lists a,
    // b, c, the two lists differ and the check fails.
    QStringList inTableOrder;
    for (const QString &f : table)
        if (added.contains(f))
            inTableOrder << f;
    EXPECT_EQ(added, inTableOrder) << "add_subdirectory order differs from the README's table";
    // A folder missing from the table already makes the lists differ; this check names it.
    for (const QString &f : added)
        EXPECT_TRUE(table.contains(f)) << f.toStdString() << " is built but not in the README's table";
    // The reverse direction. The "program" folder alone may be in the table without being added by
    // a matching call.
    for (const QString &f : SourceFolders(table))
        EXPECT_TRUE(f == QLatin1String("program") || added.contains(f))
            << f.toStdString() << " is in the table but not built";
}

TEST(Layers, NoFileIncludesAFolderListedBelowItsOwn)
{
    const QStringList table = TableOrder();
    ASSERT_FALSE(table.isEmpty());
    QStringList upward;
    for (const QString &folder : SourceFolders(table)) {
        for (const QString &file : FilesOf(folder, true)) {
            for (const Include &inc : IncludesOf(kRoot + u'/' + file)) {
                // Angle includes are never taken for folders of the tree.
                const QString to = inc.angle ? QString() : FolderOfInclude(inc.target, table);
                // A larger index means further down the table. Equal indexes are includes within
                // one folder and are allowed, subfolders included.
                if (!to.isEmpty() && table.indexOf(to) > table.indexOf(folder))
                    upward << QStringLiteral("%1:%2 includes %3").arg(file).arg(inc.line).arg(inc.target);
            }
        }
    }
    EXPECT_TRUE(upward.isEmpty()) << "includes of a folder listed below:\n  " << Joined(upward);
}

TEST(Layers, NoFilesIncludeEachOtherInACircle)
{
    const QStringList table = TableOrder();
    ASSERT_FALSE(table.isEmpty());
    // Units: a file's path without its extension; edges: its includes of
    // files of the tree.
    QSet<QString> files;
    for (const QString &folder : SourceFolders(table))
        for (const QString &file : FilesOf(folder, true))
            files.insert(file);
    // Cuts at the last dot, so model/document.h and model/document.cpp both become model/document.
    auto unitOf = [](const QString &file) { return file.left(file.lastIndexOf(u'.')); };
    std::map<QString, std::set<QString>> edges;
    for (const QString &file : files) {
        const QString from = unitOf(file);
        // Makes an entry even for a unit without includes. As each edge leads to a unit of a known
        // file, the lookups during the search below add no new keys.
        edges[from];
        for (const Include &inc : IncludesOf(kRoot + u'/' + file)) {
            if (inc.angle || !files.contains(inc.target))
                continue;
            const QString to = unitOf(inc.target);
            // A source that includes its own header would otherwise be an edge from a unit to
            // itself.
            if (to != from)
                edges[from].insert(to);
        }
    }
    // Strongly connected components (Tarjan).
    std::map<QString, int> index, low;
    std::vector<QString> stack;
    std::set<QString> onStack;
    std::vector<QStringList> circles;
    int next = 0;
    // A std::function because the lambda has to call itself by name.
    std::function<void(const QString &)> visit = [&](const QString &v) {
        index[v] = low[v] = next++;
        stack.push_back(v);
        onStack.insert(v);
        for (const QString &w : edges[v]) {
            if (!index.count(w)) {
                visit(w);
                low[v] = std::min(low[v], low[w]);
            } else if (onStack.count(w)) {
                // Only units still on the stack count. One that has left it belongs to a finished
                // group, and taking its index would keep this unit from closing its own.
                low[v] = std::min(low[v], index[w]);
            }
        }
        // Nothing earlier can be reached, so v and all that lies above it on the stack form one
        // group. With a -> b -> a, a gets 0 and b gets 1; b sees a on the stack and its low drops
        // to 0, so only a closes the group and pops both.
        if (low[v] == index[v]) {
            QStringList circle;
            QString w;
            do {
                w = stack.back();
                stack.pop_back();
                onStack.erase(w);
                circle << w;
            } while (w != v);
            // A group of one is a unit in no circle.
            if (circle.size() > 1) {
                // Sorted by name, so the message lists the members of the circle and not the path
                // of the includes.
                circle.sort();
                circles.push_back(circle);
            }
        }
    };
    // One start may not reach every unit, so each one not yet visited starts a search of its own.
    for (const auto &[unit, to] : edges)
        if (!index.count(unit))
            visit(unit);

    QStringList found;
    for (const QStringList &circle : circles)
        found << circle.join(QStringLiteral(" <-> "));
    EXPECT_TRUE(found.isEmpty()) << "files that include each other:\n  " << Joined(found);
}

// The Qt module of an angle include beyond Core and Gui, from the
// installed headers; empty for the others.
QString QtModuleOf(const QString &header)
{
    static const QString root = QLibraryInfo::path(QLibraryInfo::HeadersPath);
    for (const char *module : {"QtWidgets", "QtPrintSupport"}) {
        const QString m = QString::fromLatin1(module);
        // Accepts both spellings, <QtWidgets/QWidget> by its prefix and <QWidget> by looking for
        // the file in the module's folder.
        if (header.startsWith(m + u'/') || QFileInfo::exists(root + u'/' + m + u'/' + header))
            return QStringLiteral("Qt::") + m.mid(2);
    }
    return QString();
}

// The three keyword lists of one library call. The excluded ones are file names, not linked items.
struct LinkList
{
    QStringList publicItems;
    QStringList privateItems;
    QStringList excluded;
};

// The items of `ramifloxia_library(<name> <folder> PUBLIC ... PRIVATE ...)`
// of a folder's CMakeLists; false when it has none.
bool ReadLinkList(const QString &folder, LinkList *out)
{
    QString text = ReadText(kRoot + u'/' + folder + QStringLiteral("/CMakeLists.txt"));
    static const QRegularExpression comment(QStringLiteral("#[^\n]*"));
    // Comments go first, since a bracket or a keyword inside one would upset the parsing below.
    text.remove(comment);
    const qsizetype at = text.indexOf(QStringLiteral("ramifloxia_library("));
    if (at < 0)
        return false;
    const qsizetype open = text.indexOf(u'(', at);
    // The first closing bracket ends the list, so the items themselves must hold none.
    const qsizetype close = text.indexOf(u')', open);
    const QStringList tokens =
        text.mid(open + 1, close - open - 1).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    // Points at the list that the last keyword opened. Items before the first keyword have no list
    // and are skipped.
    QStringList *into = nullptr;
    // The first two tokens are the library's name and its folder.
    for (qsizetype i = 2; i < tokens.size(); ++i) {
        const QString &t = tokens[i];
        if (t == QLatin1String("PUBLIC"))
            into = &out->publicItems;
        else if (t == QLatin1String("PRIVATE"))
            into = &out->privateItems;
        else if (t == QLatin1String("EXCLUDE"))
            into = &out->excluded;
        else if (into)
            into->append(t);
    }
    return true;
}

TEST(Layers, EachLinkListNamesWhatItsFilesInclude)
{
    const QStringList table = TableOrder();
    ASSERT_FALSE(table.isEmpty());
    // One well-known header stands for the whole installation. Without it QtModuleOf could not
    // tell the module of a plain <QWidget>.
    const bool qtHeaders = QFileInfo::exists(QLibraryInfo::path(QLibraryInfo::HeadersPath)
                                             + QStringLiteral("/QtCore/QString"));
    if (!qtHeaders)
        std::cout << "Qt's headers not found: the Qt modules of the link lists are not checked\n";
    int checked = 0;
    for (const QString &folder : SourceFolders(table)) {
        LinkList declared;
        // Folders that declare no library this way are passed over; the count at the end makes
        // sure that not all of them were.
        if (!ReadLinkList(folder, &declared))
            continue;
        ++checked;
        QSet<QString> pub, priv;
        // Unlike the include tests, this takes only the folder's own files and not those of its
        // subfolders.
        for (const QString &file : FilesOf(folder, false)) {
            if (declared.excluded.contains(QFileInfo(file).fileName()))
                continue;
            // A header's includes reach whoever includes it and so belong to PUBLIC; those of a
            // source stay PRIVATE.
            QSet<QString> &into = file.endsWith(QLatin1String(".h")) ? pub : priv;
            for (const Include &inc : IncludesOf(kRoot + u'/' + file)) {
                QString item = inc.angle ? (qtHeaders ? QtModuleOf(inc.target) : QString())
                                         : FolderOfInclude(inc.target, table);
                if (!item.isEmpty() && item != folder)
                    into.insert(item);
            }
        }
        // What both a header and a source include is expected once, under PUBLIC.
        priv.subtract(pub);
        // The computed sets hold no Qt modules in this case, so the declared ones must go too or
        // each would count as a difference.
        if (!qtHeaders) {
            auto dropQt = [](QStringList l) {
                l.removeIf([](const QString &s) { return s.startsWith(QLatin1String("Qt::")); });
                return l;
            };
            declared.publicItems = dropQt(declared.publicItems);
            declared.privateItems = dropQt(declared.privateItems);
        }
        // Folders in the table's order, then the Qt modules.
        auto ordered = [&table](const QSet<QString> &items) {
            QStringList l(items.begin(), items.end());
            std::sort(l.begin(), l.end(), [&table](const QString &a, const QString &b) {
                // Qt modules all rank behind the last folder, and the tie between them is settled
                // by name: Qt::PrintSupport comes before Qt::Widgets.
                const qsizetype ia = a.startsWith(QLatin1String("Qt::")) ? table.size() : table.indexOf(a);
                const qsizetype ib = b.startsWith(QLatin1String("Qt::")) ? table.size() : table.indexOf(b);
                return ia != ib ? ia < ib : a < b;
            });
            return l;
        };
        // The declared list is compared as it was written, so a wrong order or a repeated item
        // fails as well as a missing one.
        EXPECT_EQ(declared.publicItems.join(u' ').toStdString(), ordered(pub).join(u' ').toStdString())
            << folder.toStdString() << "/CMakeLists.txt: PUBLIC (what the headers include)";
        EXPECT_EQ(declared.privateItems.join(u' ').toStdString(), ordered(priv).join(u' ').toStdString())
            << folder.toStdString() << "/CMakeLists.txt: PRIVATE (what only the sources include)";
    }
    EXPECT_GE(checked, 10);
}

// `add_library(<name> STATIC files...)` and `target_link_libraries(<name>
// PUBLIC|PRIVATE items...)` of a CMakeLists without its comments: the files
// and the linked items of each library.
struct SupportLibrary
{
    QStringList files;
    QStringList linked;
};

// Collects by library name over the whole file, so several link calls for one library add up. A
// library that is linked but never added ends up with no files.
std::map<QString, SupportLibrary> ReadSupportLibraries(const QString &cmakeLists)
{
    QString text = ReadText(cmakeLists);
    static const QRegularExpression comment(QStringLiteral("#[^\n]*"));
    text.remove(comment);
    // The class [^)] also matches line breaks, so a call may span lines; it ends at the first
    // closing bracket.
    static const QRegularExpression call(QStringLiteral(R"((add_library|target_link_libraries)\(([^)]*)\))"));
    std::map<QString, SupportLibrary> out;
    auto it = call.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        const QStringList args = m.captured(2).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        if (args.isEmpty())
            continue;
        // The first argument is the library's name; keywords are dropped, so PUBLIC and PRIVATE
        // items land in one list.
        for (const QString &a : args.mid(1)) {
            if (a == QLatin1String("STATIC") || a == QLatin1String("PUBLIC") || a == QLatin1String("PRIVATE"))
                continue;
            if (m.captured(1) == QLatin1String("add_library"))
                out[args[0]].files << a;
            else
                out[args[0]].linked << a;
        }
    }
    return out;
}

TEST(Layers, EachTestSupportLibraryLinksTheFoldersItsFilesInclude)
{
    const QStringList table = TableOrder();
    ASSERT_FALSE(table.isEmpty());
    const std::map<QString, SupportLibrary> libraries =
        ReadSupportLibraries(kRoot + QStringLiteral("/tests/support/CMakeLists.txt"));
    ASSERT_FALSE(libraries.empty()) << "no library found in tests/support/CMakeLists.txt";
    for (const auto &[name, library] : libraries) {
        // Catches a link call whose name matches no add_library, such as a misspelt one.
        ASSERT_FALSE(library.files.isEmpty()) << name.toStdString() << " has no files";
        QSet<QString> included;
        for (const QString &file : library.files) {
            const QString path = kRoot + QStringLiteral("/tests/support/") + file;
            // Reading a missing file would look like a file without includes and hide the mistake.
            ASSERT_TRUE(QFileInfo::exists(path)) << name.toStdString() << ": " << file.toStdString();
            for (const Include &inc : IncludesOf(path)) {
                const QString folder = inc.angle ? QString() : FolderOfInclude(inc.target, table);
                // "tests" can be a row of the table too, so includes of other test helpers are
                // filtered out here.
                if (!folder.isEmpty() && SourceFolders(table).contains(folder))
                    included.insert(folder);
            }
        }
        QStringList expected(included.begin(), included.end());
        std::sort(expected.begin(), expected.end(),
                  [&table](const QString &a, const QString &b) { return table.indexOf(a) < table.indexOf(b); });
        QStringList linked;
        for (const QString &item : library.linked)
            if (item.startsWith(QLatin1String("ramifloxia_")))
                linked << item.mid(int(qstrlen("ramifloxia_")));
        EXPECT_EQ(linked.join(u' ').toStdString(), expected.join(u' ').toStdString())
            << name.toStdString() << ": the folders linked, against those its files include";
    }
}

} // namespace
