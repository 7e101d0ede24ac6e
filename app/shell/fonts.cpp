#include "shell/fonts.h"

#include <QDir>
#include <QFont>
#include <QFontDatabase>

#include "services/log/app_file_logger.h"
#include "theme/typography.h"

namespace tamrivel {

int registerAppFonts(const QString& assetDir) {
    int loaded = 0;
    const QDir folder(assetDir + QStringLiteral("/fonts"));
    const QStringList files =
        folder.entryList({QStringLiteral("*.woff2"), QStringLiteral("*.woff"), QStringLiteral("*.ttf"),
                          QStringLiteral("*.otf")},
                         QDir::Files, QDir::Name);
    for (const QString& file : files) {
        if (QFontDatabase::addApplicationFont(folder.filePath(file)) >= 0)
            ++loaded;
        else
            appFileLogger().warning(QStringLiteral("Font file could not be loaded: ") + file);
    }
    const QString cjk = QStringLiteral("Noto Sans CJK SC");
    QFont::insertSubstitutions(QString::fromLatin1(kFontFamily), {QStringLiteral("Plus Jakarta Sans"), cjk});
    QFont::insertSubstitutions(QString::fromLatin1(kMonoFontFamily), {QStringLiteral("Roboto Mono"), cjk});
    QFont::insertSubstitutions(QString::fromLatin1(kCjkFontFamily), {cjk});
    return loaded;
}

}  // namespace tamrivel
