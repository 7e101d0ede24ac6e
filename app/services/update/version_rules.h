#pragma once

// The rules of the version manifest: which version texts and update addresses are
// valid, how two versions compare, and one platform entry read from the manifest.
//
// A version is dot-separated decimal numbers, optionally followed by "-" and a
// pre-release text of letters, digits, dots and hyphens; the whole text must match.
// The pre-release text is everything after the first "-". Equal numbers compare by
// pre-release: none is newer than any ("1.5.0" > "1.5.0-beta"), identifiers from the
// left, numbers numerically and below texts, texts by character codes, and the one
// that runs out first is the older.

#include <QJsonValue>
#include <QString>

#include <optional>
#include <stdexcept>

namespace tamrivel::update {

// A failed update check; what() is the text written to the log.
class UpdateCheckError : public std::runtime_error {
public:
    explicit UpdateCheckError(const QString& message);
};

bool isValidVersion(const QString& text);
// An absolute https address with a host; plain http only for a loopback host.
bool isValidUpdateUrl(const QString& text);

// Negative, 0 or positive as `a` is older than, equal to or newer than `b`. Both must
// be valid versions. Numbers of any length compare by value.
int compareVersions(const QString& a, const QString& b);
// The same for two pre-release texts (without their "-").
int comparePrerelease(const QString& a, const QString& b);

// One platform's entry of the manifest.
struct AppReleaseInfo {
    QString version;
    std::optional<QString> updateUrl;

    // Checks an entry; throws UpdateCheckError with the log's wording:
    // "Platform release must be a JSON object.", "Release version is missing or
    // invalid.", "Release updateUrl must be a string." (not a text, or not a valid
    // address). A missing or null updateUrl is accepted.
    static AppReleaseInfo fromJson(const QJsonValue& entry);

    bool isNewerThan(const QString& otherVersion) const { return compareVersions(version, otherVersion) > 0; }
};

}  // namespace tamrivel::update
