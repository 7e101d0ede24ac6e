#include "platform/desktop/fonts.h"

#include <QDir>
#include <QFont>
#include <QFontDatabase>

namespace tamrivel::desktop {

std::vector<LoadedFont> registerFontFolder(const QString& folder) {
    std::vector<LoadedFont> loaded;
    const QDir dir(folder);
    if (!dir.exists()) return loaded;
    const QStringList files =
        dir.entryList({QStringLiteral("*.woff2"), QStringLiteral("*.woff"), QStringLiteral("*.ttf"),
                       QStringLiteral("*.otf")},
                      QDir::Files, QDir::Name);
    for (const QString& name : files) {
        const QString path = dir.filePath(name);
        const int id = QFontDatabase::addApplicationFont(path);
        loaded.push_back({path, id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id)});
    }
    return loaded;
}

void aliasFontFamily(const QString& alias, const QStringList& families) {
    QFont::removeSubstitutions(alias);
    QFont::insertSubstitutions(alias, families);
}

}  // namespace tamrivel::desktop
