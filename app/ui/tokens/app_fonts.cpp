/*
 * Registers the font files found under :/fonts/text with Qt and returns their distinct family
 * names, in file-name order. The first call does the work and needs a running QGuiApplication.
 */
#include "ui/tokens/app_fonts.h"

#include <QDir>
#include <QFontDatabase>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcFonts, "mintora.ui.fonts")

QStringList loadAppFonts()
{
    // Later calls return this same list, so a failed load is not retried.
    static const QStringList families = [] {
        QStringList loaded;
        const QDir dir(QStringLiteral(":/fonts/text"));
        for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
            const int id = QFontDatabase::addApplicationFont(dir.filePath(name));
            if (id < 0) {
                qCWarning(lcFonts) << "font not loaded:" << name;
                continue;
            }
            // Several files can belong to one family, which is listed once.
            for (const QString& family : QFontDatabase::applicationFontFamilies(id))
                if (!loaded.contains(family))
                    loaded << family;
        }
        if (loaded.isEmpty())
            qCWarning(lcFonts) << "no application fonts in the resources";
        return loaded;
    }();
    return families;
}
