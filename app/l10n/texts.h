#pragma once

// Which language the app speaks, and the English/Chinese text pairs. Every text is a
// pair written where it is used: t("Start", "开始") gives the Chinese one exactly when
// the active language is Chinese.
//
// QML: the singleton `L10n` (L10n.t("Start", "开始"), L10n.formatDuration(65),
// L10n.isZh, L10n.localeName). Its bindings follow language changes; the C++
// singleton behind it is `AppTexts`.

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace tamrivel {

enum class Language { En, Zh };

namespace l10n {

// The language a locale name such as "zh_TW", "zh-Hant-TW", "en_US.UTF-8" or "fr"
// stands for among the two the app speaks; none for any other language.
std::optional<Language> supportedLanguageOf(const QString& localeName);

// The language in effect: the setting ("en" or "zh") when it names one, otherwise the
// first of the system's preferred languages that the app speaks, otherwise English.
Language resolveLanguage(const std::optional<QString>& setting, const QStringList& systemLanguages);

// The system's preferred languages, most preferred first: LANGUAGE (a colon-separated
// list), Qt's system UI languages, then LC_ALL, LC_MESSAGES and LANG.
QStringList systemLanguages();

QString localeName(Language language);  // "en" or "zh"

// A number of minutes as a short duration: "25 min", "2 hr", "1 hr 5 min";
// Chinese "25 分钟", "2 小时", "1 小时 5 分钟".
QString formatDuration(Language language, int minutes);

}  // namespace l10n

class Texts : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString localeName READ localeName NOTIFY localeNameChanged)
    Q_PROPERTY(bool isZh READ isZh NOTIFY isZhChanged)

public:
    static Texts& instance();

    Language language() const { return m_language; }
    bool isZh() const { return m_language == Language::Zh; }
    QString localeName() const { return l10n::localeName(m_language); }

    Q_INVOKABLE QString t(const QString& en, const QString& zh) const { return isZh() ? zh : en; }
    Q_INVOKABLE QString formatDuration(int minutes) const {
        return l10n::formatDuration(m_language, minutes);
    }
    // For QML's L10n, which passes the language so that its bindings depend on it.
    Q_INVOKABLE QString formatDurationIn(bool zh, int minutes) const {
        return l10n::formatDuration(zh ? Language::Zh : Language::En, minutes);
    }

    // The "locale" setting as stored ("system", "en", "zh"; none or anything else
    // follows the system). The app's root calls it on start and on every change.
    void setLanguageSetting(const std::optional<QString>& setting);
    // Tests replace the system's preferred languages (by default read from the system).
    void setSystemLanguages(const QStringList& languages);

signals:
    // The language in effect changed (and with it localeName and isZh).
    void languageChanged();
    void localeNameChanged();
    void isZhChanged();

private:
    Texts();
    void resolve();

    std::optional<QString> m_setting;
    QStringList m_systemLanguages;
    Language m_language = Language::En;
};

// The pair for the active language (Texts::instance()).
inline QString t(const QString& en, const QString& zh) { return Texts::instance().t(en, zh); }
inline QString formatDuration(int minutes) { return Texts::instance().formatDuration(minutes); }

}  // namespace tamrivel
