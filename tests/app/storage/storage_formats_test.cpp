// The Storage tab's rules that are no screen: the week chart's bars (the zero week
// included) and the address the weekly report's QR code carries.
#include <gtest/gtest.h>

#include "services/storage/storage_formats.h"

using namespace tamrivel::storage;

namespace {

TEST(WeekBars, HeightsAreInProportionToTheLongestDayAndAZeroWeekIsFlat) {
    struct Case {
        const char* what;
        std::array<int, 7> values;
        int highlight;
        std::array<double, 7> heights;
        std::array<BarKind, 7> kinds;
    };
    const BarKind E = BarKind::Empty, N = BarKind::Normal, H = BarKind::Highlight;
    const Case cases[] = {
        {"no minutes at all", {0, 0, 0, 0, 0, 0, 0}, 3, {2, 2, 2, 2, 2, 2, 2}, {E, E, E, E, E, E, E}},
        {"0, 30, 60 and four zeros", {0, 30, 60, 0, 0, 0, 0}, 2, {0, 60, 120, 0, 0, 0, 0}, {E, N, H, E, E, E, E}},
        {"the selected day has no minutes", {0, 30, 60, 0, 0, 0, 0}, 0, {0, 60, 120, 0, 0, 0, 0}, {E, N, N, E, E, E, E}},
        {"one minute against ten hours", {1, 600, 0, 0, 0, 0, 0}, 6, {0.2, 120, 0, 0, 0, 0, 0}, {N, N, E, E, E, E, E}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::array<Bar, 7> bars = weekBars(c.values, c.highlight);
        for (size_t i = 0; i < 7; ++i) {
            EXPECT_DOUBLE_EQ(bars[i].height, c.heights[i]) << i;
            EXPECT_EQ(bars[i].kind, c.kinds[i]) << i;
            EXPECT_EQ(bars[i].value, c.values[i]) << i;
        }
    }
}

TEST(ReportSiteAddress, TheConfiguredSitesHostWithThePathSlashOverHttps) {
    struct Case {
        const char* configured;
        std::optional<QString> address;
    };
    const Case cases[] = {
        {"https://tamrivel.example", QStringLiteral("https://tamrivel.example/")},
        {"https://tamrivel.example/about?from=app#top", QStringLiteral("https://tamrivel.example/")},
        {"  https://Tamrivel.Example:443/  ", QStringLiteral("https://tamrivel.example/")},
        {"https://tamrivel.example:8443/x", QStringLiteral("https://tamrivel.example:8443/")},
        // A remote site is never put on the card over plain http.
        {"http://tamrivel.example:8080/", QStringLiteral("https://tamrivel.example/")},
        // The local stand-in server of scripts/run.
        {"http://127.0.0.1:54321", QStringLiteral("http://127.0.0.1:54321/")},
        {"http://localhost/", QStringLiteral("http://localhost/")},
        {"", std::nullopt},
        {"tamrivel.example", std::nullopt},
        {"ftp://tamrivel.example/", std::nullopt},
        {"javascript:alert(1)", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.configured);
        const std::optional<QUrl> got = reportSiteAddress(QString::fromLatin1(c.configured));
        ASSERT_EQ(got.has_value(), c.address.has_value());
        if (got) {
            EXPECT_EQ(got->toString(), *c.address);
        }
    }
}

TEST(ReportFileName, TheLocalDayOfSharingWithMonthAndDayPadded) {
    EXPECT_EQ(reportFileName(QDate(2026, 3, 5)), "tamrivel-weekly-20260305.png");
    EXPECT_EQ(reportFileName(QDate(2026, 12, 31)), "tamrivel-weekly-20261231.png");
}

}  // namespace
