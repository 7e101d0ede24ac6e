#include "theme/fonts.h"

#include "platform/desktop/fonts.h"
#include "theme/typography.h"
#include "utils/warnings.h"

namespace tamrivel {

QStringList registerAppFonts(const QString& assetDir) {
    QStringList families;
    for (const desktop::LoadedFont& font : desktop::registerFontFolder(assetDir + QStringLiteral("/fonts"))) {
        if (font.families.isEmpty()) {
            reportWarning(QStringLiteral("Font file did not load: ") + font.file);
            continue;
        }
        for (const QString& f : font.families) {
            if (!families.contains(f)) families << f;
        }
    }
    const QString cjk = QStringLiteral("Noto Sans CJK SC");
    desktop::aliasFontFamily(QString::fromLatin1(kFontFamily), {QStringLiteral("Plus Jakarta Sans"), cjk});
    desktop::aliasFontFamily(QString::fromLatin1(kMonoFontFamily), {QStringLiteral("Roboto Mono"), cjk});
    desktop::aliasFontFamily(QString::fromLatin1(kCjkFontFamily), {cjk});
    return families;
}

}  // namespace tamrivel
