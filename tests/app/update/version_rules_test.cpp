// The manifest's version rules: which texts are versions and update addresses, and how
// two versions compare.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "services/update/version_rules.h"

namespace tamrivel::update {
namespace {

int signOf(int value) { return value < 0 ? -1 : value > 0 ? 1 : 0; }

TEST(VersionRules, Comparison) {
    struct Case {
        const char* a;
        const char* b;
        int expected;  // sign of compareVersions(a, b)
    };
    const Case cases[] = {
        {"1.6.0", "1.5.0", 1},
        {"1.5.0", "1.5.0", 0},
        {"1.5", "1.5.0", 0},           // a missing part counts as 0
        {"1.5.0.0", "1.5", 0},
        {"1.4.9", "1.5.0", -1},
        {"1.10.0", "1.9.0", 1},        // numbers, not texts
        {"01.5", "1.5", 0},
        {"99999999999999999999.0", "1.0", 1},  // no overflow: compared by value
        {"99999999999999999999.0", "99999999999999999998.9", 1},
        {"2.0.0-beta.2", "2.0.0-beta.1", 1},
        {"2.0.0-beta.2", "2.0.0", -1}, // a pre-release is older than its release
        {"2.0.0", "2.0.0-rc.1", 1},
        {"2.0.0-beta", "2.0.0-beta.1", -1},  // the one that runs out first is older
        {"2.0.0-1", "2.0.0-alpha", -1},      // numbers below texts
        {"2.0.0-alpha.beta", "2.0.0-alpha.1", 1},
        {"2.0.0-beta.11", "2.0.0-beta.9", 1},
        {"1.0.0-Beta", "1.0.0-alpha", -1},   // character codes: "B" before "a"
        {"2.0.0-rc-2", "2.0.0-rc-1", 1},     // everything after the first "-" counts
        {"2.0.0-rc-1", "2.0.0-rc", 1},
        {"1.5.0-beta", "1.5.0-beta", 0},
        {"2.0.0-beta.01", "2.0.0-beta.1", 0},
        {"1.6.0-beta", "1.5.0", 1},          // the numbers decide first
    };
    for (const Case& c : cases) {
        const QString a = QString::fromLatin1(c.a);
        const QString b = QString::fromLatin1(c.b);
        EXPECT_EQ(signOf(compareVersions(a, b)), c.expected) << c.a << " vs " << c.b;
        EXPECT_EQ(signOf(compareVersions(b, a)), -c.expected) << c.b << " vs " << c.a;
    }
}

TEST(VersionRules, ValidVersionsMatchAsAWhole) {
    const std::pair<const char*, bool> cases[] = {
        {"1.6.0", true},        {"2.0.0-beta.1", true}, {"1", true},          {"10.0.0-rc-1.x", true},
        {"1.6.0-", false},      {"v1.6.0", false},      {"1.6.0 ", false},    {" 1.6.0", false},
        {"1.6.0\n", false},     {"1..6", false},        {"1.6.", false},      {"1.6.0+29", false},
        {"", false},            {"1.6.0-beta_1", false}, {"１.６", false},    {"1.6.0-beta\n", false},
    };
    for (const auto& [text, valid] : cases)
        EXPECT_EQ(isValidVersion(QString::fromUtf8(text)), valid) << '"' << text << '"';
}

TEST(VersionRules, UpdateAddressesAreHttpsOrLoopback) {
    const std::pair<const char*, bool> cases[] = {
        {"https://tamrivel.example/download", true},
        {"HTTPS://tamrivel.example", true},
        {"http://127.0.0.1:54321/download", true},
        {"http://localhost/download", true},
        {"http://[::1]/download", true},
        {"http://tamrivel.example/download", false},  // plain http on the open network
        {"ftp://tamrivel.example/download", false},
        {"https:///download", false},                 // no host
        {"http:download", false},
        {"/download", false},
        {"javascript:alert(1)", false},
        {"", false},
    };
    for (const auto& [text, valid] : cases)
        EXPECT_EQ(isValidUpdateUrl(QString::fromUtf8(text)), valid) << text;
}

TEST(VersionRules, ReleaseEntries) {
    struct Case {
        const char* entry;  // JSON
        const char* error;  // empty: accepted
    };
    const Case cases[] = {
        {R"({"version": "1.6.0", "updateUrl": "https://tamrivel.example/d", "notes": "x"})", ""},
        {R"({"version": "1.6.0"})", ""},
        {R"({"version": "1.6.0", "updateUrl": null})", ""},
        {R"(["1.6.0"])", "Platform release must be a JSON object."},
        {R"("1.6.0")", "Platform release must be a JSON object."},
        {R"({"updateUrl": "https://tamrivel.example/d"})", "Release version is missing or invalid."},
        {R"({"version": 160})", "Release version is missing or invalid."},
        {R"({"version": "latest"})", "Release version is missing or invalid."},
        {R"({"version": "1.6.0", "updateUrl": 7})", "Release updateUrl must be a string."},
        {R"({"version": "1.6.0", "updateUrl": "ftp://tamrivel.example/d"})", "Release updateUrl must be a string."},
        {R"({"version": "1.6.0", "updateUrl": "http://tamrivel.example/d"})", "Release updateUrl must be a string."},
        {R"({"version": "1.6.0", "updateUrl": "http:///d"})", "Release updateUrl must be a string."},
    };
    for (const Case& c : cases) {
        const QJsonValue entry = QJsonDocument::fromJson(QByteArray("[") + c.entry + "]").array().at(0);
        QString error;
        try {
            const AppReleaseInfo info = AppReleaseInfo::fromJson(entry);
            EXPECT_EQ(info.version, QStringLiteral("1.6.0")) << c.entry;
        } catch (const UpdateCheckError& e) {
            error = QString::fromUtf8(e.what());
        }
        EXPECT_EQ(error, QString::fromUtf8(c.error)) << c.entry;
    }
}

}  // namespace
}  // namespace tamrivel::update
