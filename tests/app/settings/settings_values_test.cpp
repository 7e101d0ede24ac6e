// Stored settings texts and what they read back as, key by key.
#include <gtest/gtest.h>

#include <limits>

#include "services/settings/settings_values.h"

using namespace tamrivel::settings;

namespace {

std::optional<QString> none() {
    return std::nullopt;
}
std::optional<QString> text(const char* s) {
    return QString::fromUtf8(s);
}

struct IntCase {
    std::optional<QString> stored;
    int expected;
};

TEST(SettingsValues, DecimalParsing) {
    struct Case {
        const char* text;
        std::optional<qint64> expected;
    };
    const Case cases[] = {
        {"42", 42},
        {"+7", 7},
        {"-5", -5},
        {" 12 ", 12},
        {"007", 7},
        {"9999999999", 9999999999LL},
        {"99999999999999999999999", std::numeric_limits<qint64>::max()},
        {"-99999999999999999999999", std::numeric_limits<qint64>::min()},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"+", std::nullopt},
        {"abc", std::nullopt},
        {"12abc", std::nullopt},
        {"1.5", std::nullopt},
        {"1e3", std::nullopt},
        {"0x1F", std::nullopt},
        {"1 2", std::nullopt},
        {"--3", std::nullopt},
        {"٣", std::nullopt},  // a non-ASCII digit is not a decimal digit here
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parseDecimal(QString::fromUtf8(c.text)), c.expected) << c.text;
    }
}

TEST(SettingsValues, DailyGoal) {
    const IntCase cases[] = {
        {none(), 3},        {text(""), 3},   {text("abc"), 3},          {text("5"), 5},
        {text("1"), 1},     {text("12"), 12}, {text("0"), 1},           {text("-4"), 1},
        {text("15"), 12},   {text("9999999999"), 12},                   {text("99999999999999999999"), 12},
        {text("-99999999999999999999"), 1},   {text(" 7"), 7},          {text("7.0"), 3},
    };
    for (const IntCase& c : cases) {
        EXPECT_EQ(parseDailyGoal(c.stored), c.expected) << c.stored.value_or("<missing>").toStdString();
    }
}

TEST(SettingsValues, ReminderMinutes) {
    const IntCase cases[] = {
        {none(), 540},    {text(""), 540},     {text("x"), 540},    {text("0"), 0},
        {text("-5"), 0},  {text("1439"), 1439}, {text("1440"), 1439}, {text("2000"), 1439},
        {text("600"), 600}, {text("9999999999"), 1439},
    };
    for (const IntCase& c : cases) {
        EXPECT_EQ(parseReminderMinutes(c.stored), c.expected)
            << c.stored.value_or("<missing>").toStdString();
    }
}

TEST(SettingsValues, Flags) {
    struct Case {
        std::optional<QString> stored;
        bool on;
    };
    const Case cases[] = {{none(), false},     {text("1"), true},      {text("0"), false},
                          {text(""), false},   {text("true"), false},  {text(" 1"), false},
                          {text("01"), false}, {text("2"), false}};
    for (const Case& c : cases) {
        EXPECT_EQ(parseFlag(c.stored), c.on) << c.stored.value_or("<missing>").toStdString();
    }
}

TEST(SettingsValues, ThemeMode) {
    struct Case {
        std::optional<QString> stored;
        ThemeMode mode;
    };
    const Case cases[] = {{text("light"), ThemeMode::Light}, {text("dark"), ThemeMode::Dark},
                          {text("system"), ThemeMode::System}, {none(), ThemeMode::System},
                          {text("Dark"), ThemeMode::System},   {text("LIGHT"), ThemeMode::System},
                          {text(" dark"), ThemeMode::System},  {text(""), ThemeMode::System}};
    for (const Case& c : cases) {
        EXPECT_EQ(parseThemeMode(c.stored), c.mode) << c.stored.value_or("<missing>").toStdString();
    }
    EXPECT_EQ(themeModeText(ThemeMode::Light), "light");
    EXPECT_EQ(themeModeText(ThemeMode::Dark), "dark");
    EXPECT_EQ(themeModeText(ThemeMode::System), "system");
}

TEST(SettingsValues, Locale) {
    struct Case {
        std::optional<QString> stored;
        std::optional<QString> locale;
    };
    const Case cases[] = {{text("zh"), text("zh")}, {text("en"), text("en")}, {text("system"), none()},
                          {none(), none()},         {text("fr"), none()},     {text("ZH"), none()},
                          {text("zh_CN"), none()},  {text(""), none()}};
    for (const Case& c : cases) {
        EXPECT_EQ(parseLocale(c.stored), c.locale) << c.stored.value_or("<missing>").toStdString();
    }
    struct Store {
        std::optional<QString> code;
        const char* stored;
    };
    const Store stores[] = {{text("zh"), "zh"},    {text("en"), "en"},  {text("zh_CN"), "zh"},
                            {text("en-GB"), "en"}, {text("fr"), "system"}, {none(), "system"},
                            {text(""), "system"}};
    for (const Store& s : stores) {
        EXPECT_EQ(localeText(s.code), s.stored) << s.code.value_or("<none>").toStdString();
    }
}

TEST(SettingsValues, ActiveGardenId) {
    EXPECT_EQ(parseActiveGardenId(none()), std::nullopt);
    EXPECT_EQ(parseActiveGardenId(text("")), std::nullopt);
    EXPECT_EQ(parseActiveGardenId(text("g-1")), text("g-1"));
}

TEST(SettingsValues, IntervalsAsTheFocusSessionTakesThem) {
    struct Case {
        QMap<QString, QString> stored;
        TimerIntervals expected;
        TimerIntervals clamped;
    };
    const Case cases[] = {
        {{}, {25, 5, 15, 4, false}, {25, 5, 15, 4, false}},
        {{{"work_minutes", "50"}, {"short_break_minutes", "10"}, {"long_break_minutes", "20"},
          {"long_break_after", "3"}, {"auto_break", "1"}},
         {50, 10, 20, 3, true},
         {50, 10, 20, 3, true}},
        // Stored values are taken as they are; only the timer page clamps.
        {{{"work_minutes", "0"}, {"short_break_minutes", "99"}, {"long_break_minutes", "-1"},
          {"long_break_after", "0"}},
         {0, 99, -1, 0, false},
         {1, 15, 1, 2, false}},
        {{{"work_minutes", "abc"}, {"short_break_minutes", ""}, {"long_break_minutes", "1.5"},
          {"long_break_after", "four"}, {"auto_break", "yes"}},
         {25, 5, 15, 4, false},
         {25, 5, 15, 4, false}},
        // Beyond the int range is not an interval.
        {{{"work_minutes", "9999999999"}, {"long_break_after", "99999999999999999999"}},
         {25, 5, 15, 4, false},
         {25, 5, 15, 4, false}},
        {{{"work_minutes", "1000"}, {"long_break_after", "100"}},
         {1000, 5, 15, 100, false},
         {60, 5, 15, 6, false}},
    };
    for (const Case& c : cases) {
        const TimerIntervals t = TimerIntervals::fromSettings(c.stored);
        const auto same = [](const TimerIntervals& a, const TimerIntervals& b) {
            return a.workMinutes == b.workMinutes && a.shortBreakMinutes == b.shortBreakMinutes &&
                   a.longBreakMinutes == b.longBreakMinutes && a.longBreakAfter == b.longBreakAfter &&
                   a.autoBreak == b.autoBreak;
        };
        EXPECT_TRUE(same(t, c.expected)) << t.workMinutes << " " << t.shortBreakMinutes << " "
                                         << t.longBreakMinutes << " " << t.longBreakAfter;
        EXPECT_TRUE(same(t.clampedToRanges(), c.clamped));
    }
    // A long-break interval below 1 never becomes a divisor.
    TimerIntervals zero;
    zero.longBreakAfter = 0;
    EXPECT_EQ(zero.longBreakDivisor(), 1);
    zero.longBreakAfter = -3;
    EXPECT_EQ(zero.longBreakDivisor(), 1);
    zero.longBreakAfter = 4;
    EXPECT_EQ(zero.longBreakDivisor(), 4);
}

}  // namespace
