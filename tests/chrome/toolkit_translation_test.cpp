// The toolkit's own texts (question buttons, the standard colour dialog)
// follow the running language: the translation that the language file names
// is installed, and replaced when the language changes.
#include "chrome/toolkit_translation.h"

#include "model/idioma.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTranslator>

#include <gtest/gtest.h>

namespace {

class ToolkitTranslation : public ::testing::Test
{
protected:
    void SetUp() override { m_old = modIdioma::IdiomaActual; }
    void TearDown() override
    {
        // The application goes back to the toolkit's own texts.
        for (QTranslator *t : QCoreApplication::instance()->findChildren<QTranslator *>(Qt::FindDirectChildrenOnly)) {
            QCoreApplication::removeTranslator(t);
            delete t;
        }
        modIdioma::IdiomaActual = m_old;
    }
    static QString Tr(const char *context, const char *text) { return QCoreApplication::translate(context, text); }
    QString m_old;
};

TEST_F(ToolkitTranslation, FollowsTheRunningLanguage)
{
    ASSERT_TRUE(QFile::exists(modIdioma::CarpetaTraduccionesToolkit() + QStringLiteral("/qtbase_es.qm")))
        << "qt6-translations-l10n is installed by scripts/deps.sh";
    modIdioma::IdiomaActual = QStringLiteral("español.ini");
    EXPECT_EQ(modIdioma::TraducirToolkit(), QStringLiteral("es"));
    const QString spanishTitle = Tr("QColorDialog", "Select Color");
    EXPECT_NE(spanishTitle, QStringLiteral("Select Color"));
    EXPECT_NE(Tr("QPlatformTheme", "&Yes"), QStringLiteral("&Yes"));
    // Asked again for the same language: the one installed stays.
    EXPECT_EQ(modIdioma::TraducirToolkit(), QStringLiteral("es"));
    EXPECT_EQ(QCoreApplication::instance()->findChildren<QTranslator *>(Qt::FindDirectChildrenOnly).size(), 1);

    modIdioma::IdiomaActual = QStringLiteral("English.ini");
    EXPECT_EQ(modIdioma::TraducirToolkit(), QStringLiteral("en"));
    EXPECT_EQ(Tr("QColorDialog", "Select Color"), QStringLiteral("Select Color"));
    EXPECT_EQ(Tr("QPlatformTheme", "&Yes"), QStringLiteral("&Yes"));
    EXPECT_EQ(QCoreApplication::instance()->findChildren<QTranslator *>(Qt::FindDirectChildrenOnly).size(), 1);
}

} // namespace
