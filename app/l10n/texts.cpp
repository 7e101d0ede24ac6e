#include "l10n/texts.h"

#include <QLocale>
#include <QRegularExpression>

namespace tamrivel {

namespace l10n {

std::optional<Language> supportedLanguageOf(const QString& localeName) {
    // The language subtag: up to the first "_", "-", "." or "@".
    const QString name = localeName.trimmed();
    const qsizetype end = name.indexOf(QRegularExpression(QStringLiteral("[_\\-.@]")));
    const QString language = (end < 0 ? name : name.left(end)).toLower();
    if (language == QLatin1String("zh")) return Language::Zh;
    if (language == QLatin1String("en")) return Language::En;
    return std::nullopt;
}

Language resolveLanguage(const std::optional<QString>& setting, const QStringList& systemLanguages) {
    if (setting == QLatin1String("zh")) return Language::Zh;
    if (setting == QLatin1String("en")) return Language::En;
    for (const QString& name : systemLanguages) {
        if (auto language = supportedLanguageOf(name)) return *language;
    }
    return Language::En;
}

QStringList systemLanguages() {
    QStringList out;
    auto add = [&out](const QString& name) {
        const QString n = name.trimmed();
        // "C" and "POSIX" name no language.
        if (n.isEmpty() || n == QLatin1String("C") || n.startsWith(QLatin1String("C.")) ||
            n == QLatin1String("POSIX"))
            return;
        if (!out.contains(n)) out << n;
    };
    for (const QString& n : qEnvironmentVariable("LANGUAGE").split(u':', Qt::SkipEmptyParts)) add(n);
    for (const QString& n : QLocale::system().uiLanguages()) add(n);
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) add(qEnvironmentVariable(var));
    return out;
}

QString localeName(Language language) {
    return language == Language::Zh ? QStringLiteral("zh") : QStringLiteral("en");
}

QString formatDuration(Language language, int minutes) {
    const bool zh = language == Language::Zh;
    const QString minUnit = zh ? QStringLiteral(" 分钟") : QStringLiteral(" min");
    const QString hrUnit = zh ? QStringLiteral(" 小时") : QStringLiteral(" hr");
    if (minutes < 60) return QString::number(minutes) + minUnit;
    const int hours = minutes / 60;
    const int rest = minutes % 60;
    if (rest == 0) return QString::number(hours) + hrUnit;
    return QString::number(hours) + hrUnit + u' ' + QString::number(rest) + minUnit;
}

}  // namespace l10n

Texts& Texts::instance() {
    static Texts* texts = new Texts();
    return *texts;
}

Texts::Texts() : m_systemLanguages(l10n::systemLanguages()) { resolve(); }

void Texts::setLanguageSetting(const std::optional<QString>& setting) {
    m_setting = setting;
    resolve();
}

void Texts::setSystemLanguages(const QStringList& languages) {
    m_systemLanguages = languages;
    resolve();
}

void Texts::resolve() {
    const Language next = l10n::resolveLanguage(m_setting, m_systemLanguages);
    if (next == m_language) return;
    m_language = next;
    emit languageChanged();
    emit localeNameChanged();
    emit isZhChanged();
}

}  // namespace tamrivel
