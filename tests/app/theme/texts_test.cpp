// The language in effect from the setting and the system's languages, the text pairs
// and the shared duration format.
#include <gtest/gtest.h>

#include "app/ui_infra/screen_test.h"
#include "l10n/texts.h"

using namespace tamrivel;

namespace {

TEST(Language, ResolvedFromTheSettingAndTheSystemLanguages) {
    struct Case {
        std::optional<QString> setting;
        QStringList system;
        Language expected;
    } cases[] = {
        {QString("zh"), {"en_US"}, Language::Zh},
        {QString("en"), {"zh_CN"}, Language::En},
        {QString("system"), {"zh_CN.UTF-8"}, Language::Zh},
        {std::nullopt, {"zh-Hant-TW"}, Language::Zh},   // Traditional Chinese shows the Chinese texts
        {std::nullopt, {"zh_TW"}, Language::Zh},
        {std::nullopt, {"fr_FR"}, Language::En},        // French: English
        {std::nullopt, {"fr_FR", "zh_CN"}, Language::Zh},  // the first the app speaks wins
        {std::nullopt, {"de", "en_GB", "zh"}, Language::En},
        {std::nullopt, {}, Language::En},
        {std::nullopt, {"C", "POSIX"}, Language::En},
        {QString("ZH"), {"en"}, Language::En},          // not a stored value: follows the system
        {QString("garbage"), {"zh"}, Language::Zh},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(l10n::resolveLanguage(c.setting, c.system), c.expected)
            << c.setting.value_or("<none>").toStdString() << " / " << c.system.join(',').toStdString();
    }
}

TEST(Language, SystemLanguagesReadLanguageThenLocaleVariables) {
    const QByteArray saved[] = {qgetenv("LANGUAGE"), qgetenv("LANG"), qgetenv("LC_ALL")};
    qputenv("LANGUAGE", "fr:zh_CN");
    qputenv("LANG", "de_DE.UTF-8");
    qunsetenv("LC_ALL");
    const QStringList langs = l10n::systemLanguages();
    ASSERT_GE(langs.size(), 3);
    EXPECT_EQ(langs.at(0), "fr");
    EXPECT_EQ(langs.at(1), "zh_CN");
    EXPECT_TRUE(langs.contains("de_DE.UTF-8"));
    EXPECT_EQ(l10n::resolveLanguage(std::nullopt, langs), Language::Zh);
    qputenv("LANGUAGE", saved[0]);
    qputenv("LANG", saved[1]);
    if (!saved[2].isEmpty()) qputenv("LC_ALL", saved[2]);
}

TEST(Texts, PairsFollowTheActiveLanguageInCppAndQml) {
    Texts& texts = Texts::instance();
    texts.setSystemLanguages({"fr_FR"});
    texts.setLanguageSetting(QString("system"));
    EXPECT_EQ(t("Start", "开始"), "Start");
    EXPECT_EQ(texts.localeName(), "en");

    test::Screen screen(QStringLiteral("import QtQuick\nimport Tamrivel\nText { objectName: 'label';"
                                       " text: L10n.t('Start', '开始') + ' ' + L10n.formatDuration(65) }"));
    auto* label = screen.find<QObject>("label");
    ASSERT_TRUE(label);
    EXPECT_EQ(label->property("text").toString(), "Start 1 hr 5 min");
    texts.setLanguageSetting(QString("zh"));  // every screen switches at once
    EXPECT_EQ(label->property("text").toString(), "开始 1 小时 5 分钟");
    EXPECT_EQ(t("Start", "开始"), "开始");
    EXPECT_EQ(texts.localeName(), "zh");
    texts.setLanguageSetting(std::nullopt);
    texts.setSystemLanguages(l10n::systemLanguages());
}

TEST(FormatDuration, BothLanguages) {
    struct Case {
        int minutes;
        const char* en;
        const char* zh;
    } cases[] = {
        {0, "0 min", "0 分钟"},        {25, "25 min", "25 分钟"},         {59, "59 min", "59 分钟"},
        {60, "1 hr", "1 小时"},        {61, "1 hr 1 min", "1 小时 1 分钟"}, {65, "1 hr 5 min", "1 小时 5 分钟"},
        {120, "2 hr", "2 小时"},       {125, "2 hr 5 min", "2 小时 5 分钟"}, {1500, "25 hr", "25 小时"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(l10n::formatDuration(Language::En, c.minutes), QString::fromUtf8(c.en)) << c.minutes;
        EXPECT_EQ(l10n::formatDuration(Language::Zh, c.minutes), QString::fromUtf8(c.zh)) << c.minutes;
    }
}

}  // namespace
