// The scanner plug-in as the program loads it: copied into the program's
// plug-in folder, found and started by the plug-in host of a main window
// built as main() builds it, its window scanning from SANE's test device and
// inserting the picture as new boxes.
#include "../plugins/plugin_fixture.h"
#include "sane_test_device.h"

#include "app/box_control.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <map>

using rf::Dispatch;

namespace {

// Answers the plug-in's own message boxes, keeping their texts.
class BoxCatcher
{
public:
    BoxCatcher()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (auto *m = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                texts << m->text();
                titles << m->windowTitle();
                m->accept();
            }
        });
        m_timer.start(5);
    }
    QStringList texts;
    QStringList titles;

private:
    QTimer m_timer;
};

const QString kEntryEs = QStringLiteral(u"Añadir imagen desde dispositivo TWAIN...");
const QString kEntryEn = QStringLiteral("Acquire image from TWAIN device...");

} // namespace

class TwainPluginTest : public PluginFixture
{
protected:
    std::unique_ptr<Form1> StartedIn(const char *language)
    {
        Put("libtwain.so");
        SetIni("Main", "Language", QString::fromUtf8(language));
        static rf::plugins::PluginWindowServices services;
        auto f = std::make_unique<Form1>(services);
        f->Show();
        return f;
    }

    static QList<QWidget *> Windows(Form1 &f)
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return f.findChildren<QWidget *>(QStringLiteral("frmTWAIN"));
    }

    // Opens the scanner window through its menu entry.
    static QWidget *Open(Form1 &f)
    {
        QAction *entry = f.MenuItem(QStringLiteral("mCPlug(1)"));
        if (!entry)
            return nullptr;
        entry->trigger();
        const auto w = Windows(f);
        return w.size() == 1 ? w.front() : nullptr;
    }

    static QAction *Button(QWidget *win, const char *bar, int index)
    {
        auto *tb = win->findChild<QWidget *>(QString::fromLatin1(bar));
        return tb ? tb->actions().value(index) : nullptr;
    }
};

TEST_F(TwainPluginTest, TheEntryFollowsTheLanguageAndOpensOneWindow)
{
    struct Case
    {
        const char *language;
        QString entry;
        QString caption;
        QString buttons[3];
    };
    const Case cases[] = {
        {"español.ini", kEntryEs, QStringLiteral("Adquirir desde dispositivo TWAIN"),
         {QStringLiteral("Seleccionar fuente"), QStringLiteral("Adquirir imagen"),
          QStringLiteral("Insertar en Ramifloxia")}},
        {"English.ini", kEntryEn, QStringLiteral("Acquire from TWAIN device..."),
         {QStringLiteral("Select source"), QStringLiteral("Acquire image"), QStringLiteral("Insert into Ramifloxia")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.language);
        auto f = StartedIn(c.language);
        QAction *entry = f->MenuItem(QStringLiteral("mCPlug(1)"));
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->text(), c.entry);
        EXPECT_EQ(Tag(entry), QStringLiteral("!0001EntryPoint"));
        EXPECT_EQ(f->MenuItem(QStringLiteral("mCPlug(2)")), nullptr);

        QWidget *win = Open(*f);
        ASSERT_TRUE(win);
        EXPECT_EQ(win->windowTitle(), c.caption);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(Button(win, "tb1", i)->text(), c.buttons[i]);
        EXPECT_FALSE(Button(win, "tb1", 2)->isEnabled());
        // Picking the entry again shows the same window.
        entry->trigger();
        EXPECT_EQ(Windows(*f).size(), 1);
        EXPECT_EQ(Windows(*f).front(), win);
        win->close();
        EXPECT_TRUE(Windows(*f).isEmpty());
        EXPECT_TRUE(m_messages->log().isEmpty());
    }
}

// The main road: a scan becomes a box whose picture is the test device's
// pattern at its size; inserting again inserts the same picture; the scan
// file goes with the window.
TEST_F(TwainPluginTest, AScanBecomesABoxWithTheDevicesPicture)
{
    SaneTestDevice dev({{"mode", "Color"}, {"test-picture", "\"Color pattern\""}});
    const QImage reference = SaneTestDevice::Reference();
    ASSERT_FALSE(reference.isNull());
    auto f = StartedIn("español.ini");
    QWidget *win = Open(*f);
    ASSERT_TRUE(win);
    BoxCatcher boxes;

    Dispatch::call(win, QStringLiteral("AcquireImage"));
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(Button(win, "tb1", 2)->isEnabled());
    const QString scan = Dispatch::get(win, QStringLiteral("ScanPath")).toString();
    ASSERT_TRUE(QFile::exists(scan));
    {
        // The scan folder holds the lock the program's start-up sweep looks
        // for; it is held while the window lives, so the sweep leaves it.
        QLockFile probe(QFileInfo(scan).path() + QStringLiteral("/instance.lock"));
        probe.setStaleLockTime(0);
        EXPECT_TRUE(QFileInfo(scan).dir().dirName().startsWith(QLatin1String("qzmtwain-")));
        EXPECT_FALSE(probe.tryLock(0));
    }
    QFile file(scan);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();

    const int before = f->CuadroCount();
    Button(win, "tb1", 2)->trigger();
    ASSERT_EQ(f->CuadroCount(), before + 1);
    QObject *box = f->cuadro(before);
    EXPECT_EQ(Dispatch::get(box, QStringLiteral("Caption")).toString(), QString());
    EXPECT_EQ(Dispatch::get(box, QStringLiteral("Width")).toFloat(), 4800.0f);
    EXPECT_EQ(Dispatch::get(box, QStringLiteral("Height")).toFloat(), 4260.0f);
    EXPECT_TRUE(Dispatch::get(box, QStringLiteral("UsePicture")).toBool());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^scan(0|[1-9][0-9]{0,3})\\.bmp$"))
                    .match(Dispatch::get(box, QStringLiteral("PictureName")).toString())
                    .hasMatch());
    const QByteArray pic = Dispatch::get(box, QStringLiteral("PicArray")).toByteArray();
    EXPECT_EQ(pic, bytes);
    EXPECT_TRUE(SamePixels(QImage::fromData(pic, "BMP"), reference));

    // Again: one more box with the same picture.
    Button(win, "tb1", 2)->trigger();
    ASSERT_EQ(f->CuadroCount(), before + 2);
    EXPECT_EQ(Dispatch::get(f->cuadro(before + 1), QStringLiteral("PicArray")).toByteArray(), bytes);

    // The zoom buttons act on the viewer only.
    for (int i = 0; i < 4; ++i)
        Button(win, "tb2", i)->trigger();
    EXPECT_EQ(f->CuadroCount(), before + 2);
    EXPECT_TRUE(boxes.texts.isEmpty());

    win->close();
    EXPECT_TRUE(Windows(*f).isEmpty());
    EXPECT_FALSE(QFile::exists(scan));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(scan).path()));
}

// The scan folder moved away and a link to a folder of the user's own put
// at its name while the window is open: inserting inserts the scan (read
// through the folder as made), acquiring again writes through that folder
// only, and closing the window empties it where it went and leaves the
// user's folder and the link as they were.
TEST_F(TwainPluginTest, ALinkInPlaceOfTheScanFolderIsNeverWrittenThroughNorEmptied)
{
    SaneTestDevice dev({{"mode", "Color"}, {"test-picture", "\"Color pattern\""}});
    auto f = StartedIn("English.ini");
    QWidget *win = Open(*f);
    ASSERT_TRUE(win);
    BoxCatcher boxes;
    Dispatch::call(win, QStringLiteral("AcquireImage"));
    ASSERT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(QLatin1Char('|')).toStdString();
    const QString scan = Dispatch::get(win, QStringLiteral("ScanPath")).toString();
    const QString folder = QFileInfo(scan).path();
    QFile made(scan);
    ASSERT_TRUE(made.open(QIODevice::ReadOnly));
    const QByteArray bytes = made.readAll();
    made.close();

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString own = dir.filePath(QStringLiteral("mia"));
    ASSERT_TRUE(QDir().mkpath(own));
    const std::map<QString, QByteArray> kept = {{QStringLiteral("scan.bmp"), "the user's own picture"},
                                                {QStringLiteral("instance.lock"), "the user's own lock"},
                                                {QStringLiteral("nota.txt"), "the user's own note"}};
    for (const auto &[name, content] : kept) {
        QFile file(own + QLatin1Char('/') + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    const QString aside = dir.filePath(QStringLiteral("aparte"));
    ASSERT_TRUE(QDir().rename(folder, aside));
    ASSERT_TRUE(QFile::link(own, folder));

    const int before = f->CuadroCount();
    Button(win, "tb1", 2)->trigger();
    ASSERT_EQ(f->CuadroCount(), before + 1);
    EXPECT_EQ(Dispatch::get(f->cuadro(before), QStringLiteral("PicArray")).toByteArray(), bytes);
    Dispatch::call(win, QStringLiteral("AcquireImage"));
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(QLatin1Char('|')).toStdString();
    win->close();
    EXPECT_TRUE(Windows(*f).isEmpty());

    EXPECT_TRUE(QFileInfo(folder).isSymLink());
    EXPECT_EQ(QDir(own).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(),
              qsizetype(kept.size()));
    for (const auto &[name, content] : kept) {
        QFile file(own + QLatin1Char('/') + name);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), content) << name.toStdString();
    }
    EXPECT_TRUE(QDir(aside).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    QFile::remove(folder);
}

TEST_F(TwainPluginTest, FailuresAreReportedAndLeaveTheDiagramAsItWas)
{
    auto f = StartedIn("English.ini");
    QWidget *win = Open(*f);
    ASSERT_TRUE(win);
    BoxCatcher boxes;
    const int before = f->CuadroCount();
    {
        // SANE without any device.
        SaneTestDevice dev({}, false);
        Dispatch::call(win, QStringLiteral("AcquireImage"));
        ASSERT_EQ(boxes.texts.size(), 1);
        EXPECT_EQ(boxes.texts.last(), QStringLiteral("No image acquisition device was found."));
        EXPECT_FALSE(Button(win, "tb1", 2)->isEnabled());
        Dispatch::call(win, QStringLiteral("SelectSource"));
        ASSERT_EQ(boxes.texts.size(), 2);
        EXPECT_EQ(boxes.texts.last(), QStringLiteral("No image acquisition device was found."));
        // Insert before any scan: nothing to insert.
        Dispatch::call(win, QStringLiteral("InsertIntoDocument"));
        ASSERT_EQ(boxes.texts.size(), 3);
        EXPECT_EQ(f->CuadroCount(), before);
    }
    QByteArray first;
    {
        SaneTestDevice dev({{"test-picture", "\"Grid\""}});
        Dispatch::call(win, QStringLiteral("AcquireImage"));
        ASSERT_EQ(boxes.texts.size(), 3);
        QFile file(Dispatch::get(win, QStringLiteral("ScanPath")).toString());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        first = file.readAll();
    }
    {
        // A failure after a good scan keeps that scan for insertion.
        SaneTestDevice dev({}, false);
        Dispatch::call(win, QStringLiteral("AcquireImage"));
        ASSERT_EQ(boxes.texts.size(), 4);
        EXPECT_EQ(boxes.texts.last(), QStringLiteral("No image acquisition device was found."));
        EXPECT_EQ(boxes.titles.last(), QStringLiteral("Error"));
        EXPECT_TRUE(Button(win, "tb1", 2)->isEnabled());
        EXPECT_EQ(f->CuadroCount(), before);
        Dispatch::call(win, QStringLiteral("InsertIntoDocument"));
        ASSERT_EQ(f->CuadroCount(), before + 1);
        EXPECT_EQ(Dispatch::get(f->cuadro(before), QStringLiteral("PicArray")).toByteArray(), first);
    }
    {
        // The scan file gone from under the window: told, and no box.
        QFile::remove(Dispatch::get(win, QStringLiteral("ScanPath")).toString());
        Dispatch::call(win, QStringLiteral("InsertIntoDocument"));
        ASSERT_EQ(boxes.texts.size(), 5);
        EXPECT_EQ(boxes.texts.last(), QStringLiteral("The acquired image could not be read."));
        EXPECT_EQ(f->CuadroCount(), before + 1);
    }
    {
        // The scan cannot be written: the acquisition error.
        SaneTestDevice dev;
        QDir(QFileInfo(Dispatch::get(win, QStringLiteral("ScanPath")).toString()).path()).removeRecursively();
        Dispatch::call(win, QStringLiteral("AcquireImage"));
        ASSERT_EQ(boxes.texts.size(), 6);
        EXPECT_EQ(boxes.texts.last(),
                  QStringLiteral("There was an error during the process. Please check you have selected the right "
                                 "device and check that it is turned on."));
        EXPECT_EQ(f->CuadroCount(), before + 1);
    }
    win->close();
}
