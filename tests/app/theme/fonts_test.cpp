// The app's fonts load from the asset folder, the three family names resolve, and
// Chinese text in the app's styles draws real glyphs, not boxes.
#include <QFontDatabase>
#include <QFontInfo>
#include <QGlyphRun>
#include <QQuickItem>
#include <QRawFont>
#include <QTextLayout>
#include <gtest/gtest.h>

#include "app/ui_infra/screen_test.h"
#include "harness/test_env.h"
#include "services/device/assets.h"
#include "theme/fonts.h"
#include "theme/typography.h"

using namespace tamrivel;

namespace {

// Every character of `text` laid out in `font` maps to a real glyph of the font that
// drew it.
bool drawsEveryGlyph(const QFont& font, const QString& text) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    int glyphs = 0;
    for (const QGlyphRun& run : layout.glyphRuns()) {
        for (quint32 index : run.glyphIndexes()) {
            if (index == 0) return false;  // .notdef: a box
            ++glyphs;
        }
    }
    return glyphs >= text.size();
}

TEST(Fonts, TheFamiliesLoadAndResolve) {
    const QStringList families = registerAppFonts(test::buildDir() + "/data/app_assets");
    EXPECT_TRUE(families.contains("Plus Jakarta Sans")) << families.join(',').toStdString();
    EXPECT_TRUE(families.contains("Roboto Mono")) << families.join(',').toStdString();
    EXPECT_EQ(QFontInfo(QFont(kFontFamily)).family(), "Plus Jakarta Sans");
    EXPECT_EQ(QFontInfo(QFont(kMonoFontFamily)).family(), "Roboto Mono");
    EXPECT_EQ(QFontInfo(QFont(kCjkFontFamily)).family(), "Noto Sans CJK SC");
    EXPECT_TRUE(QFontInfo(QFont(kMonoFontFamily)).fixedPitch());
}

TEST(Fonts, ChineseTextDrawsRealGlyphsInEveryStyle) {
    registerAppFonts(test::buildDir() + "/data/app_assets");
    const QString chinese = QStringLiteral("开始采蜜 万花园 暂停");
    for (TextStyle* style : Typography::instance().all()) {
        EXPECT_TRUE(drawsEveryGlyph(style->font(), chinese)) << style->role().toStdString();
        EXPECT_TRUE(drawsEveryGlyph(style->font(), QStringLiteral("Start 25:00"))) << style->role().toStdString();
    }
    EXPECT_TRUE(drawsEveryGlyph(QFont(kMonoFontFamily), QStringLiteral("00:01 开始")));
    // The CJK family itself has the characters.
    QRawFont cjk = QRawFont::fromFont(QFont(kCjkFontFamily));
    ASSERT_TRUE(cjk.isValid());
    for (QChar c : QStringLiteral("采蜜")) EXPECT_TRUE(cjk.supportsCharacter(c));
}

TEST(Fonts, AQmlTextWithChineseUsesTheAppFamily) {
    test::Screen screen(QStringLiteral("import QtQuick\nimport Tamrivel\nItem { Text { objectName: 'zh';"
                                       " text: '今日采蜜'; font: Theme.typography.bodyMedium.font } }"));
    auto* text = screen.find<QQuickItem>("zh");
    ASSERT_TRUE(text);
    const QFont font = text->property("font").value<QFont>();
    EXPECT_EQ(font.family(), "PlusJakartaSans");
    EXPECT_TRUE(drawsEveryGlyph(font, text->property("text").toString()));
    EXPECT_GT(text->width(), 4 * 12);  // four wide glyphs, not collapsed boxes
}

}  // namespace
