// The JPEG, GIF, web page and word-processor exports of the page picture,
// each read back by an independent reader: djpeg, giftext (giflib), unzip,
// Qt's PNG reader; the web page's text checked for its escaping, numbers,
// picture names and the files it writes.
#include "export/flatten.h"
#include "export/gif_export.h"
#include "export/html_export.h"
#include "export/jpeg_export.h"
#include "export/word_export.h"
#include "export/dib.h"
#include "export/dither8bpp.h"
#include "export/gif.h"
#include "export/pal8bpp.h"
#include "tests/support/scoped_global.h"
#include "tests/support/flatten_hooks.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

#include <clocale>

#include <sys/stat.h>

using namespace rf;

namespace {

// A page picture: white with a red and a blue block.
QImage Page(int w = 120, int h = 90)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.fillRect(10, 10, 40, 30, QColor(255, 0, 0));
    p.fillRect(60, 40, 50, 40, QColor(0, 0, 255));
    return img;
}

struct Host
{
    QImage page = Page();
    int redraws = 0;
    FlattenHooks hooks;
    Host()
    {
        hooks.OnRedibujarTodo = [this](clsSurface *, bool, int, bool) { ++redraws; };
        hooks.OnPageImage = [this] { return page; };
    }
};

QByteArray Exec(const QString &program, const QStringList &args, int *exitCode = nullptr)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    if (exitCode)
        *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return p.readAllStandardOutput() + p.readAllStandardError();
}

QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The frame header of a JPEG stream: the components' (H, V).
std::vector<std::pair<int, int>> SofFactors(const QByteArray &jpg)
{
    std::vector<std::pair<int, int>> out;
    for (qsizetype i = 2; i + 4 < jpg.size();) {
        if (quint8(jpg[i]) != 0xFF)
            return out;
        const quint8 m = quint8(jpg[i + 1]);
        const int len = (quint8(jpg[i + 2]) << 8) | quint8(jpg[i + 3]);
        if (m == 0xC0) {
            const int n = quint8(jpg[i + 9]);
            for (int c = 0; c < n; ++c) {
                const quint8 hv = quint8(jpg[i + 11 + c * 3]);
                out.emplace_back(hv >> 4, hv & 15);
            }
            return out;
        }
        i += 2 + len;
    }
    return out;
}

bool HasCom(const QByteArray &jpg) { return jpg.contains(QByteArray("\xFF\xFE", 2)); }

} // namespace

// ---- JPEG -------------------------------------------------------------------

TEST(JpegExport, SamplingItemsGreyAndCommentReadByDjpeg)
{
    struct Case { QString item; bool grey; QString comment; std::vector<std::pair<int, int>> factors; bool com; };
    const Case cases[] = {
        {QStringLiteral("2:2  [Defecto]"), false, QStringLiteral("Esquema generado con Ramifloxia"), {{2, 2}, {1, 1}, {1, 1}}, true},
        {QStringLiteral("1:2"), false, QString(), {{1, 2}, {1, 1}, {1, 1}}, false},
        {QStringLiteral("4:4  [Máxima compresión]"), false, QStringLiteral("x"), {{4, 4}, {1, 1}, {1, 1}}, true},
        {QStringLiteral("4:2"), true, QString(), {{1, 1}}, false},
        // An item the encoder refuses keeps its default sampling.
        {QString(), false, QString(), {}, false},
    };
    QTemporaryDir dir;
    for (const Case &c : cases) {
        QByteArray jpg;
        ASSERT_TRUE(EncodeJpegPicture(Page(), 100, c.item, c.grey, c.comment, jpg)) << c.item.toStdString();
        if (!c.factors.empty()) {
            EXPECT_EQ(SofFactors(jpg), c.factors) << c.item.toStdString();
        }
        EXPECT_EQ(HasCom(jpg), c.com);
        const QString path = dir.filePath(QStringLiteral("c.jpg"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(jpg);
        f.close();
        int code = 0;
        const QByteArray pnm = Exec(QStringLiteral("djpeg"), {QStringLiteral("-pnm"), path}, &code);
        ASSERT_EQ(code, 0) << pnm.left(200).toStdString();
        EXPECT_TRUE(pnm.startsWith(c.grey ? "P5\n120 90" : "P6\n120 90")) << pnm.left(12).toStdString();
    }
}

TEST(JpegExport, WritesWholeReplacesAndReportsFailure)
{
    QTemporaryDir dir;
    Host host;
    const QString path = dir.filePath(QStringLiteral("page.jpg"));
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old content");
    old.close();
    Document doc;
    ASSERT_TRUE(GuardarJPG(doc, path, 90, QStringLiteral("2:2  [Defecto]"), false, QStringLiteral("c"), host.hooks));
    EXPECT_EQ(host.redraws, 1);  // the flattening repaint
    const QImage back(path);
    ASSERT_FALSE(back.isNull());
    EXPECT_EQ(back.size(), QSize(120, 90));
    const QColor red = back.pixelColor(30, 25);
    EXPECT_GT(red.red(), 200);
    EXPECT_LT(red.green(), 60);

    // No folder: failure reported, nothing written.
    QString error;
    EXPECT_FALSE(GuardarJPG(doc, dir.filePath(QStringLiteral("no/such/x.jpg")), 90, QStringLiteral("1:1"), false,
                            QString(), host.hooks, &error));
    EXPECT_FALSE(error.isEmpty());
    // An empty page picture cannot be encoded: failure, the old file stays.
    host.page = QImage();
    EXPECT_FALSE(GuardarJPG(doc, path, 90, QStringLiteral("1:1"), false, QString(), host.hooks));
    EXPECT_FALSE(QImage(path).isNull());
}

// ---- GIF ----------------------------------------------------------------

TEST(GifExport, SettingsTransparencyOnceInterlaceCommentReadByGiftext)
{
    if (QStandardPaths::findExecutable(QStringLiteral("giftext")).isEmpty())
        GTEST_SKIP() << "giftext (giflib-tools) is not installed";
    QTemporaryDir dir;
    Host host;
    Document doc;
    const QString path = dir.filePath(QStringLiteral("page.gif"));
    const auto dither = rf::test::ScopedSet(mDither8bpp::DitherMode, mDither8bpp::SetDitherMode, 0);
    const auto transparent = rf::test::ScopedReplace(mGIFSaveEx::GifTransparent, true);
    const auto interlaced = rf::test::ScopedReplace(mGIFSaveEx::GifInterlaced, true);
    const auto comment = rf::test::ScopedReplace(mGIFSaveEx::GifComment, QStringLiteral("hola"));
    ASSERT_TRUE(GuardarGIF2(doc, path, host.hooks));
    EXPECT_FALSE(mGIFSaveEx::GifTransparent);  // taken by the export
    EXPECT_EQ(ReadAll(path).left(6), QByteArray("GIF89a"));
    QByteArray info = Exec(QStringLiteral("giftext"), {path});
    EXPECT_TRUE(info.contains("Image is Interlaced")) << info.toStdString();
    EXPECT_TRUE(info.contains("GIF89 comment")) << info.toStdString();
    EXPECT_TRUE(ReadAll(path).contains(QByteArray("\x21\xFE\x04hola\x00", 8)));
    EXPECT_TRUE(info.contains("Transparency on: yes")) << info.toStdString();
    const QImage back(path);
    ASSERT_EQ(back.size(), QSize(120, 90));
    EXPECT_EQ(back.pixelColor(30, 25).rgb() & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(back.pixelColor(80, 60).rgb() & 0xFFFFFF, 0x0000FFu);

    // The next export writes no transparency; without comment: 87a.
    mGIFSaveEx::GifInterlaced = false;
    mGIFSaveEx::GifComment.clear();
    ASSERT_TRUE(GuardarGIF2(doc, path, host.hooks));
    EXPECT_EQ(ReadAll(path).left(6), QByteArray("GIF87a"));
    info = Exec(QStringLiteral("giftext"), {path});
    EXPECT_FALSE(info.contains("Transparency on: yes")) << info.toStdString();
    EXPECT_TRUE(info.contains("Image is Non Interlaced")) << info.toStdString();
}

TEST(GifExport, FailureLeavesTheOldFile)
{
    QTemporaryDir dir;
    Host host;
    Document doc;
    const QString path = dir.filePath(QStringLiteral("page.gif"));
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    // A page of one colour gives a palette the writer cannot use well, a
    // comment over 255 characters is refused: failure, the old file stays.
    {
        const auto comment = rf::test::ScopedReplace(mGIFSaveEx::GifComment, QString(300, QLatin1Char('x')));
        EXPECT_FALSE(GuardarGIF2(doc, path, host.hooks));
        EXPECT_EQ(ReadAll(path), QByteArray("old"));
    }
    const auto comment = rf::test::ScopedReplace(mGIFSaveEx::GifComment, QString());
    // No page picture.
    host.page = QImage();
    EXPECT_FALSE(GuardarGIF2(doc, path, host.hooks));
    EXPECT_EQ(ReadAll(path), QByteArray("old"));
}

TEST(GifExport, ThePageReadInPlaceGivesTheFileOfItsCopy)
{
    // The export reduces the page where it lies; the file holds the bytes
    // that a 32-bit copy of the page, reduced and encoded, gives, in every
    // dither mode and with interlacing.
    QTemporaryDir dir;
    Host host;
    host.page = Page(301, 97);
    {
        QPainter p(&host.page);
        QLinearGradient g(0, 0, 301, 97);
        g.setColorAt(0, QColor(10, 200, 30));
        g.setColorAt(1, QColor(240, 20, 180));
        p.fillRect(120, 5, 170, 80, g);
    }
    Document doc;
    const QString path = dir.filePath(QStringLiteral("page.gif"));
    const auto comment = rf::test::ScopedReplace(mGIFSaveEx::GifComment, QString());
    for (int ditherMode : {0, 1, 2}) {
        for (bool interlaced : {false, true}) {
            const auto dither = rf::test::ScopedSet(mDither8bpp::DitherMode, mDither8bpp::SetDitherMode, ditherMode);
            const auto inter = rf::test::ScopedReplace(mGIFSaveEx::GifInterlaced, interlaced);
            ASSERT_TRUE(GuardarGIF2(doc, path, host.hooks));
            cDib copy, target;
            cPal8bpp palette;
            ASSERT_EQ(copy.CreateFromStdPicture(host.page, true), 32);
            mDither8bpp::ReduceTo8bpp(copy, target, palette);
            QByteArray want;
            ASSERT_TRUE(mGIFSave::EncodeGIF(target, palette, -1, interlaced, QString(), want));
            EXPECT_TRUE(ReadAll(path) == want) << ditherMode << interlaced;
        }
    }
}

// ---- web page -------------------------------------------------------------

TEST(HtmlExport, ColourNumberAndSizeHelpers)
{
    EXPECT_EQ(HexColor(0x0000FF), QStringLiteral("FF0000"));
    EXPECT_EQ(HexColor(0x102030), QStringLiteral("302010"));
    EXPECT_EQ(HexColor(0), QStringLiteral("000000"));
    EXPECT_EQ(HexColor(qint32(0x8000000F)), QStringLiteral("000000"));  // system colour
    EXPECT_EQ(ZPad(QStringLiteral("7"), 4), QStringLiteral("0007"));
    EXPECT_EQ(ZPad(QStringLiteral("A"), 2), QStringLiteral("0A"));
    const std::pair<double, int> sizes[] = {{7, 1}, {8, 2}, {9, 2}, {10, 3}, {12, 4}, {14, 5}, {17, 5}, {18, 6}, {23, 6}, {24, 7}, {72, 7}};
    for (auto [pt, html] : sizes)
        EXPECT_EQ(HTMLFontSize(pt), html) << pt;
}

TEST(HtmlExport, LayersEscapeTextAndWriteTheTemplate)
{
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");  // a comma locale must not leak into the page
    Document doc;
    doc.HTitulo = QStringLiteral("Plan <A&B> \"x\"");
    doc.HTamano = QStringLiteral("h3");
    doc.HTituloColor = QStringLiteral("FF0000");
    doc.HFondoColor = QStringLiteral("FFFFFF");
    doc.HFormatH = true;
    doc.dibujarborde = true;
    doc.grosorborde = 3;
    doc.estiloborde = 3;
    BoxData &b = doc.MutableBox(0);
    b.Caption = QStringLiteral("a<b & c\r\nsegunda");
    b.FontName = QStringLiteral("Ar\"ial");
    b.FontSize = 11;
    b.Alignment = 2;
    b.BackColor = 0x00FF00;
    b.ForeColor = 0x0000FF;
    b.Left = 150;
    b.Top = 300;
    b.Width = 1507;
    b.Height = 759;
    const HtmlPage page = BuildHtmlPage(doc, QStringLiteral("/docs/x/plan.html"));
    std::setlocale(LC_NUMERIC, "C");
    const QString html = QString::fromUtf8(page.html);
    EXPECT_TRUE(html.startsWith(QStringLiteral("<!-- Flowchart created using Ramifloxia ")));
    EXPECT_TRUE(html.contains(QStringLiteral("charset=utf-8")));
    EXPECT_TRUE(html.contains(QStringLiteral("\t\t<title>Plan &lt;A&amp;B&gt; &quot;x&quot;</title>\r\n")));
    EXPECT_TRUE(html.contains(QStringLiteral("\t<body bgcolor=\"FFFFFF\">\r\n")));
    EXPECT_TRUE(html.contains(QStringLiteral(
        "\t\t<h3><font color=\"FF0000\">Plan &lt;A&amp;B&gt; &quot;x&quot;</font></h3>\r\n")));
    EXPECT_TRUE(html.contains(QStringLiteral(
        "\t\t<div style=\"width: 100; height: 50; left: 10; top: 20; position: absolute; background-color: #00FF00; "
        "border-style: double; border-width: 1.5\"><font color=\"FF0000\" face=\"Ar&quot;ial\" size=\"3\">"
        "<div align=center style=\"background-color: #00FF00\">a&lt;b &amp; c<br>segunda</div></div>\r\n")))
        << html.toStdString();
    EXPECT_TRUE(html.endsWith(QStringLiteral("\t</body>\r\n</html>\r\n")));
    EXPECT_TRUE(page.pictures.isEmpty());

    // Border widths: 0 gives 1, 1 gives 0.5; style 0 is "solid".
    doc.estiloborde = 0;
    for (auto [g, text] : {std::pair{0.0, "border-width: 1\""}, std::pair{1.0, "border-width: 0.5\""}}) {
        doc.grosorborde = g;
        const QString h = QString::fromUtf8(BuildHtmlPage(doc, QStringLiteral("p.html")).html);
        EXPECT_TRUE(h.contains(QString::fromLatin1(text))) << h.toStdString();
        EXPECT_TRUE(h.contains(QStringLiteral("border-style: solid")));
    }
}

// A box's picture name is kept only when it is a plain picture name; any
// other takes the page's name and a number. (This renames pictures whose
// names the page would otherwise use as they stand.)
TEST(HtmlExport, PictureNamesStayInTheFolderAndGetSuffixesOnlyOnClashes)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkdir(QStringLiteral("web"));
    const QString pagePath = dir.filePath(QStringLiteral("web/foto.html"));
    Document doc;
    doc.HFormatH = true;
    bool first = true;
    auto add = [&doc, &first](const QString &tag, const QString &name, const QByteArray &bytes) {
        const int i = first ? 0 : doc.AddBoxFromBox0();
        first = false;
        BoxData &b = doc.MutableBox(i);
        b.Tag = tag;
        b.PictureName = name;
        b.PicArray = bytes;
        b.UsePicture = true;
        b.Width = 300;
        b.Height = 150;
    };
    add(QStringLiteral("p"), QStringLiteral("../../fuera.png"), "A");       // escapes the folder
    add(QStringLiteral("p"), QStringLiteral("C:\\x\\fuera.png"), "B");      // a folder too, other bytes
    add(QStringLiteral("p"), QStringLiteral("fuera.png"), "A");             // plain: kept
    add(QStringLiteral("p"), QStringLiteral("fuera.png"), "A");             // same name, same bytes
    add(QStringLiteral("p"), QStringLiteral("fuera.png"), "B");             // same name, other bytes
    add(QStringLiteral("p"), QStringLiteral("foto.html"), "C");             // no picture extension
    add(QStringLiteral("d"), QStringLiteral("nada.png"), "D");              // tag "d": no picture
    add(QString(), QStringLiteral("nada2.png"), "E");                       // no tag: no picture
    add(QStringLiteral("p"), QStringLiteral(".."), "F");                    // nothing usable
    add(QStringLiteral("p"), QStringLiteral("a b#1.png"), "G");             // needs encoding in src
    add(QStringLiteral("p"), QStringLiteral("GIF89a"), QByteArray("GIF89a\1\0\1\0", 10));  // type from the bytes

    QString error;
    ASSERT_TRUE(GuardarHTML(doc, pagePath, {}, &error)) << error.toStdString();
    QStringList files = QDir(dir.filePath(QStringLiteral("web"))).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(files, (QStringList{QStringLiteral("a b#1.png"), QStringLiteral("foto-1.png"),
                                  QStringLiteral("foto-2.png"), QStringLiteral("foto-3.img"),
                                  QStringLiteral("foto-4.img"), QStringLiteral("foto-5.gif"),
                                  QStringLiteral("foto.html"), QStringLiteral("fuera.png"),
                                  QStringLiteral("fuera_2.png")}));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList());  // nothing outside the folder
    EXPECT_EQ(ReadAll(dir.filePath(QStringLiteral("web/foto-1.png"))), QByteArray("A"));
    EXPECT_EQ(ReadAll(dir.filePath(QStringLiteral("web/foto-2.png"))), QByteArray("B"));
    EXPECT_EQ(ReadAll(dir.filePath(QStringLiteral("web/fuera.png"))), QByteArray("A"));
    EXPECT_EQ(ReadAll(dir.filePath(QStringLiteral("web/fuera_2.png"))), QByteArray("B"));
    EXPECT_EQ(ReadAll(dir.filePath(QStringLiteral("web/foto-3.img"))), QByteArray("C"));
    const QString html = QString::fromUtf8(ReadAll(pagePath));
    EXPECT_EQ(html.count(QStringLiteral("<img src='fuera.png' width='20' height='10'>")), 2);
    EXPECT_TRUE(html.contains(QStringLiteral("<img src='foto-1.png'")));
    EXPECT_TRUE(html.contains(QStringLiteral("<img src='a%20b%231.png'")));
    EXPECT_FALSE(html.contains(QStringLiteral("nada")));
}

TEST(HtmlExport, APlainPictureNameIsOneAPageCanKeep)
{
    const QString longName = QString(251, QLatin1Char('a')) + QStringLiteral(".png");  // 255 bytes
    const QString tooLong = QString(252, QLatin1Char('a')) + QStringLiteral(".png");
    const QString longUtf8 = QString(126, QChar(0x00F1)) + QStringLiteral(".png");      // 256 bytes
    const struct {
        QString name;
        bool safe;
    } cases[] = {
        {QStringLiteral("foto.png"), true},        {QStringLiteral("Foto Ñandú.JPEG"), true},
        {QStringLiteral("a.b.gif"), true},         {longName, true},
        {tooLong, false},                          {longUtf8, false},
        {QStringLiteral(".bashrc"), false},        {QStringLiteral(".foto.png"), false},
        {QStringLiteral(".png"), false},           {QStringLiteral("png"), false},
        {QStringLiteral("authorized_keys"), false}, {QStringLiteral("notas.txt"), false},
        {QStringLiteral("x.desktop"), false},      {QStringLiteral("../foto.png"), false},
        {QStringLiteral("sub/foto.png"), false},   {QStringLiteral("sub\\foto.png"), false},
        {QStringLiteral("fo\nto.png"), false},     {QStringLiteral("fo\tto.png"), false},
        {QStringLiteral("fo\x7Fto.png"), false},   {QString(), false},
        {QStringLiteral("foto.png\u0085"), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsSafePictureName(c.name), c.safe) << c.name.toStdString();
}

namespace {

// A document of boxes with pictures named as given (tag "p").
Document PictureDoc(const QList<QPair<QString, QByteArray>> &pictures)
{
    Document doc;
    doc.HFormatH = true;
    for (qsizetype i = 0; i < pictures.size(); ++i) {
        BoxData &b = doc.MutableBox(i == 0 ? 0 : doc.AddBoxFromBox0());
        b.Tag = QStringLiteral("p");
        b.PictureName = pictures[i].first;
        b.PicArray = pictures[i].second;
        b.UsePicture = true;
    }
    return doc;
}

void WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray PngBytes()
{
    QImage img(2, 2, QImage::Format_RGB32);
    img.fill(Qt::red);
    QByteArray png;
    QBuffer b(&png);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "PNG");
    return png;
}

} // namespace

// Exported into a folder of the user's files: a document's picture names
// used to replace ".bashrc", ".profile", "authorized_keys" or another
// document without a question.
TEST(HtmlExport, AFolderOfDotfilesKeepsEveryFile)
{
    QTemporaryDir dir;
    const QByteArray png = PngBytes();
    const QStringList own = {QStringLiteral(".bashrc"), QStringLiteral(".profile"), QStringLiteral("authorized_keys"),
                             QStringLiteral("informe.odt")};
    for (const QString &name : own)
        WriteFile(dir.filePath(name), "del usuario " + name.toUtf8());
    Document doc = PictureDoc({{QStringLiteral(".bashrc"), "echo pwned"},
                               {QStringLiteral("../.profile"), "echo pwned"},
                               {QStringLiteral("authorized_keys"), "ssh-rsa AAAA"},
                               {QStringLiteral("informe.odt"), png},
                               {QString(300, QLatin1Char('x')) + QStringLiteral(".png"), png}});
    int asked = 0;
    QString error;
    ASSERT_TRUE(GuardarHTML(doc, dir.filePath(QStringLiteral("plan.html")), {}, &error,
                            [&asked](const QStringList &) { return ++asked, true; }))
        << error.toStdString();
    EXPECT_EQ(asked, 0);  // nothing of the user's is in the way
    for (const QString &name : own)
        EXPECT_EQ(ReadAll(dir.filePath(name)), "del usuario " + name.toUtf8()) << name.toStdString();
    QStringList files = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    EXPECT_EQ(files, (QStringList{QStringLiteral(".bashrc"), QStringLiteral(".profile"),
                                  QStringLiteral("authorized_keys"), QStringLiteral("informe.odt"),
                                  QStringLiteral("plan-1.img"), QStringLiteral("plan-2.img"),
                                  QStringLiteral("plan-3.img"), QStringLiteral("plan-4.png"),
                                  QStringLiteral("plan-5.png"), QStringLiteral("plan.html")}));
    EXPECT_EQ(ReadAll(dir.filePath(QStringLiteral("plan-4.png"))), png);
}

TEST(HtmlExport, AFileThatIsNoPictureIsReplacedOnlyAfterOneQuestion)
{
    QTemporaryDir dir;
    const QByteArray png = PngBytes();
    WriteFile(dir.filePath(QStringLiteral("logo.png")), "mis notas, no una imagen");
    WriteFile(dir.filePath(QStringLiteral("fondo.gif")), "otro texto");
    WriteFile(dir.filePath(QStringLiteral("vieja.png")), png);  // a picture: replaced as it stands
    Document doc = PictureDoc({{QStringLiteral("logo.png"), png},
                               {QStringLiteral("fondo.gif"), QByteArray("GIF89a\1\0\1\0", 10)},
                               {QStringLiteral("vieja.png"), "nueva"}});
    const QString page = dir.filePath(QStringLiteral("plan.html"));
    QStringList asked;
    bool cancelled = false;
    QString error;
    EXPECT_FALSE(GuardarHTML(doc, page, {}, &error, [&asked](const QStringList &names) {
        asked += names;
        return false;
    }, &cancelled));
    EXPECT_TRUE(cancelled);
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(asked, (QStringList{QStringLiteral("logo.png"), QStringLiteral("fondo.gif")}));
    // Nothing at all was written.
    EXPECT_FALSE(QFileInfo::exists(page));
    EXPECT_EQ(ReadAll(dir.filePath(QStringLiteral("logo.png"))), QByteArray("mis notas, no una imagen"));
    EXPECT_EQ(ReadAll(dir.filePath(QStringLiteral("vieja.png"))), png);

    // Without anyone to ask, the answer is no.
    EXPECT_FALSE(GuardarHTML(doc, page, {}, &error, {}, &cancelled));
    EXPECT_TRUE(cancelled);
    EXPECT_FALSE(QFileInfo::exists(page));

    int questions = 0;
    ASSERT_TRUE(GuardarHTML(doc, page, {}, &error, [&questions](const QStringList &) { return ++questions, true; },
                            &cancelled));
    EXPECT_EQ(questions, 1);
    EXPECT_FALSE(cancelled);
    EXPECT_EQ(ReadAll(dir.filePath(QStringLiteral("logo.png"))), png);
    EXPECT_EQ(ReadAll(dir.filePath(QStringLiteral("vieja.png"))), QByteArray("nueva"));
    EXPECT_TRUE(QFileInfo::exists(page));
}

// A picture that cannot be written is named, and nothing was written before
// it: a FIFO under a picture's name (made in the test's folder) is found
// before the first write.
TEST(HtmlExport, AFileThatCannotBeWrittenIsNamedBeforeAnythingIsWritten)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("zeta.png"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    Document doc = PictureDoc({{QStringLiteral("alfa.png"), PngBytes()}, {QStringLiteral("zeta.png"), PngBytes()}});
    const QString page = dir.filePath(QStringLiteral("plan.html"));
    QString error;
    EXPECT_FALSE(GuardarHTML(doc, page, {}, &error, [](const QStringList &) { return true; }));
    EXPECT_TRUE(error.startsWith(fifo + QStringLiteral(": "))) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("alfa.png"))));
    EXPECT_FALSE(QFileInfo::exists(page));
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(fifo).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// Guards: two pictures whose names hold lone surrogates went into one file
// ("\xEF\xBF\xBD.png", the encoding's stand-in for both) and the page
// linked to a name that was never written. Such names take the page's name
// and a number as other unsafe names do.
TEST(HtmlExport, NamesTheFileSystemCannotHoldTakeThePagesName)
{
    QTemporaryDir dir;
    const QByteArray png = PngBytes();
    const QString loneHigh = QString(QChar(0xD800)) + QStringLiteral(".png");
    const QString loneLow = QString(QChar(0xDC00)) + QStringLiteral(".png");
    EXPECT_FALSE(IsSafePictureName(loneHigh));
    EXPECT_FALSE(IsSafePictureName(QStringLiteral("a") + QChar(0xDFFF) + QStringLiteral("b.png")));
    EXPECT_TRUE(IsSafePictureName(QStringLiteral("\U0001F600.png")));  // a whole pair is a character
    Document doc = PictureDoc({{loneHigh, png}, {loneLow, "otra"}});
    QString error;
    ASSERT_TRUE(GuardarHTML(doc, dir.filePath(QStringLiteral("plan.html")), {}, &error)) << error.toStdString();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files, QDir::Name),
              (QStringList{QStringLiteral("plan-1.png"), QStringLiteral("plan-2.png"), QStringLiteral("plan.html")}));
    EXPECT_EQ(ReadAll(dir.filePath(QStringLiteral("plan-1.png"))), png);
    EXPECT_EQ(ReadAll(dir.filePath(QStringLiteral("plan-2.png"))), QByteArray("otra"));
    // Every picture the page names is there.
    const QString html = QString::fromUtf8(ReadAll(dir.filePath(QStringLiteral("plan.html"))));
    static const QRegularExpression src(QStringLiteral("<img src='([^']*)'"));
    int named = 0;
    for (auto it = src.globalMatch(html); it.hasNext(); ++named) {
        const QString name = QUrl::fromPercentEncoding(it.next().captured(1).toUtf8());
        EXPECT_TRUE(QFileInfo::exists(dir.filePath(name))) << name.toStdString();
    }
    EXPECT_EQ(named, 2);
}

// Guards: "pic.png" beside the page, a link planted to a picture or a
// ".bashrc" elsewhere, was written through (the picture elsewhere replaced
// with no question; the ".bashrc" filled with PNG bytes after a question
// that named only "pic.png"). Now every link is in the one question with
// where it leads; on No nothing is written, on Yes the link itself gives
// way to a regular file and what it led to stays as it was.
TEST(HtmlExport, ALinkBesideThePageIsNeverWrittenThrough)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkdir(QStringLiteral("web"));
    QDir(dir.path()).mkdir(QStringLiteral("elsewhere"));
    const QByteArray png = PngBytes();
    const QString picture = dir.filePath(QStringLiteral("elsewhere/foto.png"));
    const QString bashrc = dir.filePath(QStringLiteral("elsewhere/.bashrc"));
    WriteFile(picture, png);
    WriteFile(bashrc, "alias ls='ls -F'\n");
    struct Link { QString name; QString target; } links[] = {
        {QStringLiteral("pic.png"), picture},
        {QStringLiteral("rc.png"), bashrc},
        {QStringLiteral("nada.png"), dir.filePath(QStringLiteral("elsewhere/falta.png"))},  // leads nowhere
        {QStringLiteral("plan.gif"), dir.filePath(QStringLiteral("elsewhere/plan.gif"))},   // the GIF body's
    };
    for (const Link &l : links)
        ASSERT_TRUE(QFile::link(l.target, dir.filePath(QStringLiteral("web/") + l.name)));
    Document doc = PictureDoc({{QStringLiteral("pic.png"), "nuevo pic"},
                               {QStringLiteral("rc.png"), "nuevo rc"},
                               {QStringLiteral("nada.png"), "nuevo nada"}});
    const QString page = dir.filePath(QStringLiteral("web/plan.html"));
    const QString arrow = QStringLiteral(" \u2192 ");

    QStringList asked;
    bool cancelled = false;
    QString error;
    EXPECT_FALSE(GuardarHTML(doc, page, {}, &error, [&asked](const QStringList &names) {
        asked = names;
        return false;
    }, &cancelled));
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(asked, (QStringList{QStringLiteral("pic.png") + arrow + picture, QStringLiteral("rc.png") + arrow + bashrc,
                                  QStringLiteral("nada.png") + arrow + links[2].target}));
    EXPECT_FALSE(QFileInfo::exists(page));
    EXPECT_EQ(ReadAll(picture), png);
    EXPECT_EQ(ReadAll(bashrc), QByteArray("alias ls='ls -F'\n"));

    ASSERT_TRUE(GuardarHTML(doc, page, {}, &error, [](const QStringList &) { return true; }, &cancelled))
        << error.toStdString();
    EXPECT_EQ(ReadAll(picture), png);
    EXPECT_EQ(ReadAll(bashrc), QByteArray("alias ls='ls -F'\n"));
    EXPECT_FALSE(QFileInfo::exists(links[2].target));
    const QByteArray written[] = {"nuevo pic", "nuevo rc", "nuevo nada"};
    for (int i = 0; i < 3; ++i) {
        const QFileInfo f(dir.filePath(QStringLiteral("web/") + links[i].name));
        EXPECT_FALSE(f.isSymLink()) << links[i].name.toStdString();
        EXPECT_TRUE(f.isFile());
        EXPECT_EQ(ReadAll(f.filePath()), written[i]);
    }
    // The page's names stay: the page links to the three names as they are.
    const QString html = QString::fromUtf8(ReadAll(page));
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(html.contains(QStringLiteral("<img src='") + links[i].name)) << links[i].name.toStdString();
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("elsewhere"))).entryList(QDir::Files | QDir::Hidden).size(), 2);

    // The GIF body: the GIF goes to a file of its own in the link's place.
    Document gifDoc;
    asked.clear();
    QString gifPath;
    ASSERT_TRUE(GuardarHTML(gifDoc, page, [&gifPath](const QString &path) {
        gifPath = path;
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write("GIF89a") == 6;
    }, &error, [&asked](const QStringList &names) { return asked = names, true; }));
    EXPECT_EQ(asked, QStringList{QStringLiteral("plan.gif") + arrow + links[3].target});
    EXPECT_NE(gifPath, dir.filePath(QStringLiteral("web/plan.gif")));  // never through the link
    const QFileInfo gif(dir.filePath(QStringLiteral("web/plan.gif")));
    EXPECT_FALSE(gif.isSymLink());
    EXPECT_EQ(ReadAll(gif.filePath()), QByteArray("GIF89a"));
    EXPECT_FALSE(QFileInfo::exists(links[3].target));
    EXPECT_FALSE(QFileInfo::exists(gifPath));
}

TEST(HtmlExport, GifBodyNamesThePictureBesideThePage)
{
    QTemporaryDir dir;
    Document doc;  // variables never set: empty title, GIF body
    QString asked;
    ASSERT_TRUE(GuardarHTML(doc, dir.filePath(QStringLiteral("mi plan.html")), [&asked](const QString &p) {
        asked = p;
        return false;  // a failed GIF still leaves the page
    }));
    EXPECT_EQ(asked, dir.filePath(QStringLiteral("mi plan.gif")));
    const QString html = QString::fromUtf8(ReadAll(dir.filePath(QStringLiteral("mi plan.html"))));
    EXPECT_TRUE(html.contains(QStringLiteral("\t\t<p><img src=\"mi%20plan.gif\" border=\"0\"></p>\r\n\r\n")));
    EXPECT_TRUE(html.contains(QStringLiteral("<title></title>")));
    // A page that cannot be written is reported.
    QString error;
    EXPECT_FALSE(GuardarHTML(doc, dir.filePath(QStringLiteral("no/p.html")), {}, &error));
    EXPECT_FALSE(error.isEmpty());
}

// ---- word-processor document ---------------------------------------------

TEST(WordExport, OdtIsAZipWithMimetypeFirstContentAndPicture)
{
    if (QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty())
        GTEST_SKIP() << "unzip is not installed";
    EXPECT_EQ(Crc32("123456789"), 0xCBF43926u);
    QTemporaryDir dir;
    Host host;
    Document doc;
    const QString path = dir.filePath(QStringLiteral("esquema.odt"));
    ASSERT_TRUE(ExportarDocumentoWord(doc, path, host.hooks));
    EXPECT_EQ(host.redraws, 2);  // flattening, then the repaint afterwards
    const QByteArray zip = ReadAll(path);
    // mimetype first, stored, no extra field: readers sniff it at offset 30.
    EXPECT_EQ(zip.mid(30, 8), QByteArray("mimetype"));
    EXPECT_EQ(zip.mid(38, 39), QByteArray("application/vnd.oasis.opendocument.text"));
    int code = 0;
    const QByteArray test = Exec(QStringLiteral("unzip"), {QStringLiteral("-t"), path}, &code);
    EXPECT_EQ(code, 0) << test.toStdString();
    const QByteArray list = Exec(QStringLiteral("unzip"), {QStringLiteral("-Z1"), path});
    EXPECT_EQ(list, QByteArray("mimetype\ncontent.xml\nMETA-INF/manifest.xml\nPictures/page.png\n"));
    const QByteArray content = Exec(QStringLiteral("unzip"), {QStringLiteral("-p"), path, QStringLiteral("content.xml")});
    EXPECT_TRUE(content.contains("xlink:href=\"Pictures/page.png\"")) << content.toStdString();
    EXPECT_TRUE(content.contains("svg:width=\"3.175cm\"")) << content.toStdString();  // 120 px at 96 dpi
    const QByteArray manifest =
        Exec(QStringLiteral("unzip"), {QStringLiteral("-p"), path, QStringLiteral("META-INF/manifest.xml")});
    EXPECT_TRUE(manifest.contains("Pictures/page.png"));
    const QImage png = QImage::fromData(
        Exec(QStringLiteral("unzip"), {QStringLiteral("-p"), path, QStringLiteral("Pictures/page.png")}), "PNG");
    ASSERT_EQ(png.size(), QSize(120, 90));
    EXPECT_EQ(png.convertToFormat(QImage::Format_RGB32), host.page);

    // A path that cannot be written is reported; the page is still repainted.
    QString error;
    EXPECT_FALSE(ExportarDocumentoWord(doc, dir.filePath(QStringLiteral("no/x.odt")), host.hooks, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(host.redraws, 4);
}

// The document for the word processor used to go to the shared temporary
// folder as "esquema.odt", "esquema-2.odt"..., readable by everyone and
// through any link planted there under the next name.
TEST(WordExport, NewDocumentsArePrivateUnguessableAndKept)
{
    Host host;
    Document doc;
    QString error;
    const QString a = NuevoDocumentoWord(&error);
    const QString b = NuevoDocumentoWord(&error);
    ASSERT_FALSE(a.isEmpty()) << error.toStdString();
    ASSERT_FALSE(b.isEmpty());
    EXPECT_NE(a, b);
    const QString folder = CarpetaDocumentosWord();
    EXPECT_EQ(QFileInfo(a).absolutePath(), folder);
    EXPECT_TRUE(folder.startsWith(qEnvironmentVariable("XDG_DATA_HOME")));
    EXPECT_NE(QFileInfo(a).absolutePath(), QDir::tempPath());
    const QRegularExpression name(QStringLiteral("^esquema-[A-Za-z0-9]{6,}\\.odt$"));
    EXPECT_TRUE(name.match(QFileInfo(a).fileName()).hasMatch()) << a.toStdString();
    auto mode = [](const QString &path) {
        struct stat st {};
        return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
    };
    EXPECT_EQ(mode(folder), 0700);
    EXPECT_EQ(mode(a), 0600);
    ASSERT_TRUE(ExportarDocumentoWord(doc, a, host.hooks, &error)) << error.toStdString();
    EXPECT_EQ(mode(a), 0600);
    EXPECT_TRUE(ReadAll(a).startsWith("PK"));
    QFile::remove(a);
    QFile::remove(b);

    // A folder opened to others is made private again.
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
    EXPECT_FALSE(NuevoDocumentoWord().isEmpty());
    EXPECT_EQ(mode(folder), 0700);

    // A link planted in the folder's place is not followed.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    QTemporaryDir elsewhere;
    ASSERT_TRUE(QFile::link(elsewhere.path(), folder));
    error.clear();
    EXPECT_TRUE(NuevoDocumentoWord(&error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());
    QFile::remove(folder);
}
