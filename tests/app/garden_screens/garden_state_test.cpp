// The garden tab's state classes on the real encrypted database (TZ=Europe/Berlin):
// the Today and Scheduled counts around local midnight and the clock change, what a
// drop stores and what a reopen shows, the garden form's colour, icon and name rules,
// the harvests paged by key, and loads overtaken by newer ones.
#include <gtest/gtest.h>

#include "garden_screen_test.h"
#include "harness/spin.h"
#include "pages/garden/flower_list_page_state.h"
#include "pages/garden/garden_detail_page_state.h"
#include "pages/garden/garden_page_state.h"
#include "pages/garden/plant_garden_page_state.h"
#include "services/garden_repository.h"
#include "utils/detached.h"

using namespace tamrivel;
using namespace tamrivel::garden::test;
using tamrivel::test::drainQueue;
using tamrivel::test::exec;
using tamrivel::test::run;
using tamrivel::test::sql;

namespace {

QStringList titlesOf(const QList<Flower>& flowers) {
    QStringList out;
    for (const Flower& f : flowers) out << f.title;
    return out;
}

QStringList namesOf(const QList<Garden>& gardens) {
    QStringList out;
    for (const Garden& g : gardens) out << g.name;
    return out;
}

QStringList idsOf(const QList<FocusSession>& sessions) {
    QStringList out;
    for (const FocusSession& s : sessions) out << s.id.value_or(QString());
    return out;
}

// Stored sort orders, by id, in id order.
QStringList sortOrders(const QString& table) {
    QStringList out;
    for (const auto& r : sql(QStringLiteral("SELECT id, sort_order FROM %1 ORDER BY id").arg(table)))
        out << r.value(0).toString() + QLatin1Char('=') + r.value(1).toString();
    return out;
}

// Waits for the writes started without waiting (a reorder) to end.
void settleWrites() { ASSERT_TRUE(tamrivel::test::spinFor(3000, [] { return pendingWriteCount() == 0; })); }

class GardenStateTest : public GardenScreenTest {
protected:
    // A state of a tab page, loaded.
    std::unique_ptr<GardenPageState> gardenPage() {
        auto page = std::make_unique<GardenPageState>();
        run(page->load());
        return page;
    }
    std::unique_ptr<FlowerListPageState> flowerList(bool today) {
        auto list = std::make_unique<FlowerListPageState>(today);
        run(list->load());
        return list;
    }
    std::unique_ptr<GardenDetailPageState> detail(const QString& id) {
        Garden g;
        g.id = id;
        g.name = QStringLiteral("as opened");
        auto page = std::make_unique<GardenDetailPageState>(g);
        run(page->load());
        return page;
    }
};

// ---- counts by local day ----

struct CountCase {
    const char* name;
    qint64 now;
    QStringList today;  // the Today list, in stored order
};

class ForageCounts : public GardenStateTest, public ::testing::WithParamInterface<CountCase> {};

TEST_P(ForageCounts, TodayHoldsTheOpenFlowersOfTheLocalDayAndScheduledEveryOpenDatedOne) {
    const CountCase& c = GetParam();
    seed(GardenRow{.id = "g", .name = "Work"});
    int order = 0;
    const auto plant = [&](const char* title, std::optional<qint64> when, bool done = false) {
        seed(FlowerRow{.id = QString::fromLatin1(title), .garden = "g", .title = QString::fromLatin1(title),
                       .scheduled = when, .done = done, .sortOrder = order++});
    };
    plant("yesterday late", localMs(2026, 3, 9, 23, 59));
    plant("midnight", localMs(2026, 3, 10, 0, 0));
    plant("late", localMs(2026, 3, 10, 23, 59));
    plant("next midnight", localMs(2026, 3, 11, 0, 0));
    plant("done today", localMs(2026, 3, 10, 12, 0), true);
    plant("no day", std::nullopt);
    // 29 March has 23 hours in Berlin: its midnight and its last half hour are one day.
    plant("short day start", localMs(2026, 3, 29, 0, 0));
    plant("short day end", localMs(2026, 3, 29, 23, 30));
    setNow(c.now);

    const QStringList scheduled{"yesterday late", "midnight", "late", "next midnight", "short day start",
                                "short day end"};
    const auto page = gardenPage();
    EXPECT_EQ(page->todayCount(), c.today.size());
    EXPECT_EQ(page->scheduledCount(), scheduled.size());
    EXPECT_EQ(titlesOf(flowerList(true)->flowers()), c.today);
    EXPECT_EQ(titlesOf(flowerList(false)->flowers()), scheduled);
}

INSTANTIATE_TEST_SUITE_P(
    Days, ForageCounts,
    ::testing::Values(CountCase{"last_second_of_the_day", localMs(2026, 3, 10, 23, 59) + 59'999, {"midnight", "late"}},
                      CountCase{"next_midnight", localMs(2026, 3, 11, 0, 0), {"next midnight"}},
                      CountCase{"short_day", localMs(2026, 3, 29, 23, 45), {"short day start", "short day end"}},
                      CountCase{"after_the_short_day", localMs(2026, 3, 30, 0, 0), {}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- reordering ----

struct MoveCase {
    const char* name;
    int from, to;
    QStringList shown;        // the order after the drop
    QStringList stored;       // "id=sort_order" by id; empty: nothing written
};

class GardenReorder : public GardenStateTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(GardenReorder, ADropStoresEveryPositionAndAReopenShowsIt) {
    const MoveCase& c = GetParam();
    seed(GardenRow{.id = "a", .name = "a", .sortOrder = 0});
    seed(GardenRow{.id = "b", .name = "b", .sortOrder = 1});
    seed(GardenRow{.id = "c", .name = "c", .sortOrder = 2});
    const auto page = gardenPage();
    drainQueue();
    const int raisesBefore = GardenRepository::instance().changeCounter().value();

    page->reorder(c.from, c.to);
    EXPECT_EQ(namesOf(page->gardens()), c.shown);  // at once, before the write
    settleWrites();
    if (c.stored.isEmpty()) {
        EXPECT_TRUE(drainQueue().isEmpty());
        EXPECT_EQ(GardenRepository::instance().changeCounter().value(), raisesBefore);
        return;
    }
    EXPECT_EQ(sortOrders("gardens"), c.stored);
    EXPECT_EQ(namesOf(gardenPage()->gardens()), c.shown);
}

INSTANTIATE_TEST_SUITE_P(
    Drops, GardenReorder,
    ::testing::Values(MoveCase{"first_to_between_second_and_third", 0, 1, {"b", "a", "c"}, {"a=1", "b=0", "c=2"}},
                      MoveCase{"last_to_the_top", 2, 0, {"c", "a", "b"}, {"a=1", "b=2", "c=0"}},
                      MoveCase{"where_it_was_picked_up", 1, 1, {"a", "b", "c"}, {}},
                      MoveCase{"outside_the_list", 0, 3, {"a", "b", "c"}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GardenStateTest, AGardensFlowersAreShownNewestOnTopAndTheTopOneStoresTheHighestOrder) {
    seed(GardenRow{.id = "g", .name = "Work"});
    seed(FlowerRow{.id = "f1", .garden = "g", .title = "one", .sortOrder = 0});
    seed(FlowerRow{.id = "f2", .garden = "g", .title = "two", .sortOrder = 1});
    seed(FlowerRow{.id = "f3", .garden = "g", .title = "three", .sortOrder = 2});
    const auto page = detail("g");
    EXPECT_EQ(page->flowerModel()->get(0).value("title").toString(), "three");

    // The top flower to the bottom: shown bottom to top, the orders are 0, 1, 2.
    page->reorderFlowers(0, 2);
    EXPECT_EQ(page->flowerModel()->get(2).value("title").toString(), "three");
    settleWrites();
    EXPECT_EQ(sortOrders("flowers"), (QStringList{"f1=1", "f2=2", "f3=0"}));
    EXPECT_EQ(titlesOf(detail("g")->flowers()), (QStringList{"three", "one", "two"}));
}

TEST_F(GardenStateTest, AFlowerListNumbersItsRowsWhateverTheirGardensWithoutAReload) {
    seed(GardenRow{.id = "a", .name = "A"});
    seed(GardenRow{.id = "b", .name = "B", .sortOrder = 1});
    const qint64 today = localMs(2026, 3, 10, 9, 0);
    seed(FlowerRow{.id = "f1", .garden = "a", .title = "one", .scheduled = today, .sortOrder = 0});
    seed(FlowerRow{.id = "f2", .garden = "b", .title = "two", .scheduled = today, .sortOrder = 1});
    seed(FlowerRow{.id = "f3", .garden = "a", .title = "three", .scheduled = today, .sortOrder = 2});
    const auto list = flowerList(true);
    list->reorder(2, 0);
    EXPECT_EQ(titlesOf(list->flowers()), (QStringList{"three", "one", "two"}));
    settleWrites();
    EXPECT_EQ(sortOrders("flowers"), (QStringList{"f1=1", "f2=2", "f3=0"}));
}

// ---- the garden form ----

Garden edited(quint32 accent, const QString& icon) {
    Garden g;
    g.id = QStringLiteral("g7");
    g.userId = QStringLiteral("someone");
    g.name = QStringLiteral("Reading");
    g.accentColor = accent;
    g.iconKey = icon;
    g.iconColor = 0xFF000000;
    g.iconBackground = 0xFF000000;
    g.sessions = 4;
    g.nectarMinutes = 100;
    g.flowers = 3;
    g.createdAt = QDateTime::fromMSecsSinceEpoch(5000);
    g.isDefault = false;
    g.sortOrder = 6;
    return g;
}

struct FormCase {
    const char* name;
    std::optional<Garden> garden;
    QString typed;       // replaces the name when set
    int accentPick;      // -1: none
    QString iconPick;    // empty: none
    QString name_;
    quint32 accent;
    QString icon;
    QString preview;
};

class GardenForm : public GardenStateTest, public ::testing::WithParamInterface<FormCase> {};

TEST_P(GardenForm, TheResultTakesTheTrimmedNameTheAccentForItsIconAndTheTintedBackground) {
    const FormCase& c = GetParam();
    PlantGardenPageState form(c.garden);
    if (!c.typed.isNull()) form.setNameText(c.typed);
    if (c.accentPick >= 0) form.pickAccent(c.accentPick);
    if (!c.iconPick.isEmpty()) form.pickIcon(c.iconPick);
    EXPECT_EQ(form.previewName(), c.preview);
    const Garden g = form.result();
    EXPECT_EQ(g.name, c.name_);
    EXPECT_EQ(g.accentColor, c.accent);
    EXPECT_EQ(g.iconColor, c.accent);
    EXPECT_EQ(g.iconBackground, (c.accent & 0x00FFFFFFu) | 0x2E000000u);
    EXPECT_EQ(g.iconKey, c.icon);
    EXPECT_EQ(g.userId, "");
    // An edit keeps what the form does not show; a new garden starts from nothing.
    const Garden from = c.garden.value_or(Garden{});
    EXPECT_EQ(g.id, c.garden ? from.id : std::nullopt);
    EXPECT_EQ(g.sessions, c.garden ? from.sessions : 0);
    EXPECT_EQ(g.nectarMinutes, c.garden ? from.nectarMinutes : 0);
    EXPECT_EQ(g.flowers, c.garden ? from.flowers : 0);
    EXPECT_EQ(g.createdAt, c.garden ? from.createdAt : std::nullopt);
    EXPECT_EQ(g.sortOrder, c.garden ? from.sortOrder : 0);
    EXPECT_FALSE(g.isDefault);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GardenForm,
    ::testing::Values(
        FormCase{"new_unchanged_but_a_name", std::nullopt, "Deep Work", -1, {}, "Deep Work", 0xFFF2C94C, "mail_outline",
                 "Deep Work"},
        FormCase{"new_with_the_second_colour", std::nullopt, "  Deep Work  ", 1, "piano", "Deep Work", 0xFFF4A261,
                 "piano", "Deep Work"},
        FormCase{"new_empty", std::nullopt, {}, -1, {}, "", 0xFFF2C94C, "mail_outline", "Garden Name"},
        FormCase{"edit_unchanged", edited(0xFF2F6B4F, "code"), {}, -1, {}, "Reading", 0xFF2F6B4F, "code", "Reading"},
        FormCase{"edit_keeps_yard_and_an_accent_it_does_not_offer", edited(0xFF123456, "yard"), {}, -1, {}, "Reading",
                 0xFF123456, "yard", "Reading"},
        FormCase{"edit_with_a_new_accent_and_icon", edited(0xFF123456, "yard"), " Books ", 3, "translate", "Books",
                 0xFF8D6E63, "translate", "Books"},
        FormCase{"the_table_keeps_its_own_icons", std::nullopt, "x", -1, "yard", "x", 0xFFF2C94C, "mail_outline", "x"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GardenStateTest, ABlankNameIsRefusedWithItsMessageInTheActiveLanguage) {
    PlantGardenPageState form(std::nullopt);
    form.setNameText(QStringLiteral("   "));
    EXPECT_EQ(form.nameError(), "");  // checked only by Save
    form.submit();
    EXPECT_EQ(form.nameError(), "Please enter a garden name");
    setChinese(true);
    EXPECT_EQ(form.nameError(), "请输入花园名称");
    EXPECT_EQ(form.previewName(), "Garden Name");
}

// ---- harvests, page by page ----

struct PagingCase {
    int sessions;
    QList<int> shownAfterEachPage;  // rows shown after the first load and each "Load more"
};

class HarvestPaging : public GardenStateTest, public ::testing::WithParamInterface<PagingCase> {};

TEST_P(HarvestPaging, TwentyAtATimeWhileMoreAreStored) {
    const PagingCase& c = GetParam();
    seed(GardenRow{.id = "g", .name = "Work"});
    for (int i = 0; i < c.sessions; ++i)
        seed(SessionRow{.id = QStringLiteral("s%1").arg(i, 3, 10, QLatin1Char('0')), .garden = "g",
                        .completedAt = localMs(2026, 3, 1, 8, 0) + qint64(i) * 60'000});
    seed(SessionRow{.id = "x", .garden = "g", .completedAt = localMs(2026, 3, 2, 8, 0), .completed = false});
    const auto page = detail("g");
    for (qsizetype step = 0; step < c.shownAfterEachPage.size(); ++step) {
        const bool last = step + 1 == c.shownAfterEachPage.size();
        EXPECT_EQ(page->completedSessions().size(), c.shownAfterEachPage[step]) << step;
        EXPECT_EQ(page->completedModel()->count(), c.shownAfterEachPage[step]) << step;
        EXPECT_EQ(page->hasMoreCompleted(), !last) << step;
        if (!last) run(page->loadMoreSessions(false));
    }
    // Newest first, each once.
    const QStringList shown = idsOf(page->completedSessions());
    for (qsizetype i = 0; i < shown.size(); ++i)
        EXPECT_EQ(shown[i], QStringLiteral("s%1").arg(c.sessions - 1 - i, 3, 10, QLatin1Char('0')));
    EXPECT_EQ(idsOf(page->spilledSessions()), QStringList{"x"});
    EXPECT_FALSE(page->hasMoreSpilled());
}

INSTANTIATE_TEST_SUITE_P(Counts, HarvestPaging,
                         ::testing::Values(PagingCase{0, {0}}, PagingCase{20, {20}}, PagingCase{21, {20, 21}},
                                           PagingCase{41, {20, 40, 41}}),
                         [](const auto& info) { return "sessions_" + std::to_string(info.param.sessions); });

TEST_F(GardenStateTest, SessionsArrivingBetweenTwoPagesAreNeitherRepeatedNorSkipped) {
    seed(GardenRow{.id = "g", .name = "Work"});
    // Two share a completion time at the page boundary: the larger id comes first.
    for (int i = 0; i < 30; ++i)
        seed(SessionRow{.id = QStringLiteral("s%1").arg(i, 2, 10, QLatin1Char('0')), .garden = "g",
                        .completedAt = localMs(2026, 3, 1, 8, 0) + qint64(i == 9 ? 10 : i) * 60'000});
    const auto page = detail("g");
    ASSERT_EQ(page->completedSessions().size(), 20);
    EXPECT_EQ(page->completedSessions().last().id, std::optional<QString>("s10"));
    // Meanwhile one is recorded now (newest of all) and one older arrives from another
    // device, between the rows shown and the next page.
    run(GardenRepository::instance().recordSession(QDateTime::fromMSecsSinceEpoch(localMs(2026, 3, 10, 9, 0)), 25,
                                                   std::nullopt, QStringLiteral("g"),
                                                   QDateTime::fromMSecsSinceEpoch(localMs(2026, 3, 10, 8, 35))));
    seed(SessionRow{.id = "late", .garden = "g", .completedAt = localMs(2026, 3, 1, 8, 9) + 30'000});
    run(page->loadMoreSessions(false));
    QStringList expected;
    for (int i = 29; i >= 10; --i) expected << QStringLiteral("s%1").arg(i, 2, 10, QLatin1Char('0'));
    expected << "s09" << "late";
    for (int i = 8; i >= 0; --i) expected << QStringLiteral("s%1").arg(i, 2, 10, QLatin1Char('0'));
    EXPECT_EQ(idsOf(page->completedSessions()), expected);
    EXPECT_FALSE(page->hasMoreCompleted());
}

// ---- loads overtaken by newer ones ----

// The effective user is read as each read starts: a second load started at once reads
// the other user's rows throughout, the first one its first read of the first user's.
// That user's rows are many, so the first load ends after the second one.
TEST_F(GardenStateTest, OnlyTheNewestOfOverlappingLoadsIsShown) {
    exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                        "INSERT INTO gardens (id, user_id, name, sort_order, created_at) "
                        "SELECT 'mine' || i, ?, 'Mine ' || i, i, 1 FROM n"),
         {kMe});
    exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000) "
                        "INSERT INTO flowers (id, user_id, garden_id, title, scheduled_date, is_completed, "
                        "sort_order, created_at) SELECT 'mf' || i, ?, 'mine1', 'My flower ' || i, ?, 0, i, 1 FROM n"),
         {kMe, localMs(2026, 3, 10, 9, 0)});
    exec(QStringLiteral("INSERT INTO gardens (id, user_id, name, sort_order, created_at) VALUES (?, ?, ?, 0, 1)"),
         {"theirs", "u-other", "Theirs"});
    exec(QStringLiteral("INSERT INTO flowers (id, user_id, garden_id, title, scheduled_date, is_completed, "
                        "sort_order, created_at) VALUES (?, ?, ?, ?, ?, 0, 0, 1)"),
         {"tf", "u-other", "theirs", "Their flower", localMs(2026, 3, 10, 9, 0)});

    GardenPageState page;
    FlowerListPageState list(true);
    Garden mine;
    mine.id = QStringLiteral("mine1");
    mine.name = QStringLiteral("Mine 1");
    GardenDetailPageState detail(mine);
    auto first = page.load();
    auto firstList = list.load();
    auto firstDetail = detail.load();
    tamrivel::test::setEffectiveUser(QStringLiteral("u-other"));
    auto second = page.load();
    auto secondList = list.load();
    auto secondDetail = detail.load();
    run(std::move(first));
    run(std::move(second));
    run(std::move(firstList));
    run(std::move(secondList));
    run(std::move(firstDetail));
    run(std::move(secondDetail));
    EXPECT_EQ(namesOf(page.gardens()), QStringList{"Theirs"});
    EXPECT_EQ(page.todayCount(), 1);
    EXPECT_EQ(titlesOf(list.flowers()), QStringList{"Their flower"});
    EXPECT_EQ(list.gardenNameOf(list.flowers().first()), "Theirs");
    // The other user has no such garden: no flowers, and the page keeps its copy.
    EXPECT_TRUE(detail.flowers().isEmpty());
    EXPECT_EQ(detail.garden().name, "Mine 1");
}

TEST_F(GardenStateTest, ALoadMoreThatANewerLoadOvertookDropsItsRowsAndLeavesTheFlagToIt) {
    seed(GardenRow{.id = "g", .name = "Work"});
    for (int i = 0; i < 25; ++i)
        seed(SessionRow{.id = QStringLiteral("s%1").arg(i, 2, 10, QLatin1Char('0')), .garden = "g",
                        .completedAt = localMs(2026, 3, 1, 8, 0) + qint64(i) * 60'000});
    const auto page = detail("g");
    auto more = page->loadMoreSessions(false);
    EXPECT_TRUE(page->loadingMoreCompleted());
    auto reload = page->load();
    run(std::move(more));
    run(std::move(reload));
    EXPECT_EQ(page->completedSessions().size(), 20);
    EXPECT_TRUE(page->hasMoreCompleted());
    EXPECT_FALSE(page->loadingMoreCompleted());
}

TEST_F(GardenStateTest, TheFlowerListsAddButtonWaitsForTheGardens) {
    FlowerListPageState list(false);
    EXPECT_FALSE(list.addEnabled());
    run(list.load());
    EXPECT_FALSE(list.addEnabled());  // no garden at all: a flower would have none
    seed(GardenRow{.id = "g", .name = "Work"});
    run(list.load());
    EXPECT_TRUE(list.addEnabled());
}

TEST_F(GardenStateTest, AFlowerWhoseGardenIsGoneIsListedUnderTheDefaultGardensName) {
    seed(GardenRow{.id = "w", .name = "Work"});
    seed(FlowerRow{.id = "f", .garden = "gone", .title = "Orphan", .scheduled = localMs(2026, 3, 10, 9, 0),
                   .estimated = 3, .completed = 1});
    const auto list = flowerList(true);
    ASSERT_EQ(list->flowerModel()->count(), 1);
    EXPECT_EQ(list->flowerModel()->get(0).value("detail").toString(), "My Garden · 1/3 pomodoros");
    setChinese(true);
    EXPECT_EQ(list->flowerModel()->get(0).value("detail").toString(), "万花园 · 1/3 个番茄");
}

}  // namespace
