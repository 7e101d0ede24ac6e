// Reloads go in as diffs: the model's signals are removes, inserts, moves and
// dataChanged, never a reset, and a persistent index on a kept row follows it.
#include <QAbstractItemModelTester>
#include <QPersistentModelIndex>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "utils/keyed_list_model.h"

using namespace tamrivel;

namespace {

QList<QVariantMap> rows(const QString& spec) {
    // "a b:2 c" -> ids a, b, c; ":n" sets the row's value.
    QList<QVariantMap> out;
    for (const QString& part : spec.split(u' ', Qt::SkipEmptyParts)) {
        const QStringList kv = part.split(u':');
        out.push_back({{"id", kv[0]}, {"value", kv.size() > 1 ? kv[1].toInt() : 0}});
    }
    return out;
}

QString ids(const KeyedListModel& model) {
    QStringList out;
    for (const QVariantMap& r : model.rows()) {
        out << r.value("id").toString() + (r.value("value").toInt() ? ":" + r.value("value").toString() : "");
    }
    return out.join(u' ');
}

struct DiffCase {
    const char* name;
    const char* before;
    const char* after;
    int inserts, removes, moves, changes;
};

class KeyedListModelDiff : public ::testing::TestWithParam<DiffCase> {};

TEST_P(KeyedListModelDiff, AppliesAReloadWithoutReset) {
    const DiffCase& c = GetParam();
    KeyedListModel model({"id", "value"});
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    model.setRows(rows(c.before));
    ASSERT_EQ(ids(model), QString(c.before));

    QSignalSpy reset(&model, &QAbstractItemModel::modelAboutToBeReset);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // A row that stays keeps its identity for a view (an open swipe row, a drag).
    const int keptRow = model.indexOfKey("b");
    QPersistentModelIndex kept = keptRow >= 0 ? QPersistentModelIndex(model.index(keptRow)) : QPersistentModelIndex();

    model.setRows(rows(c.after));
    EXPECT_EQ(ids(model), QString(c.after));
    EXPECT_EQ(reset.count(), 0);
    EXPECT_EQ(inserted.count(), c.inserts);
    EXPECT_EQ(removed.count(), c.removes);
    EXPECT_EQ(moved.count(), c.moves);
    EXPECT_EQ(changed.count(), c.changes);
    if (kept.isValid()) {
        EXPECT_EQ(kept.data(Qt::UserRole + 1).toString(), "b");
    }
    const int afterRow = model.indexOfKey("b");
    if (keptRow >= 0 && afterRow >= 0) {
        EXPECT_EQ(kept.row(), afterRow);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Reloads, KeyedListModelDiff,
    ::testing::Values(DiffCase{"same", "a b c", "a b c", 0, 0, 0, 0},
                      DiffCase{"insertMiddleAndEnd", "a b", "a x b y", 2, 0, 0, 0},
                      DiffCase{"removeFirstAndLast", "a b c d", "b c", 0, 2, 0, 0},
                      DiffCase{"moveUp", "a b c", "c a b", 0, 0, 1, 0},
                      DiffCase{"reverse", "a b c d", "d c b a", 0, 0, 3, 0},
                      DiffCase{"changeInPlace", "a b c", "a b:5 c", 0, 0, 0, 1},
                      DiffCase{"moveAndChange", "a b c", "b:7 a c", 0, 0, 1, 1},
                      DiffCase{"everything", "a b c d", "d:1 x b:2", 1, 2, 1, 2},
                      DiffCase{"fromEmpty", "", "a b", 2, 0, 0, 0},
                      DiffCase{"toEmpty", "a b", "", 0, 2, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KeyedListModel, ChangedRowReportsOnlyTheRolesThatDiffer) {
    KeyedListModel model({"id", "name", "value"});
    model.setRows({{{"id", "a"}, {"name", "Rose"}, {"value", 1}}});
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.setRows({{{"id", "a"}, {"name", "Tulip"}, {"value", 1}}});
    ASSERT_EQ(changed.count(), 1);
    const auto roles = changed.at(0).at(2).value<QList<int>>();
    EXPECT_EQ(roles, QList<int>{model.roleNames().key("name")});
    EXPECT_EQ(model.get(0).value("name").toString(), "Tulip");
}

TEST(KeyedListModel, DuplicateKeysKeepTheFirstAndMoveItemReorders) {
    KeyedListModel model({"id", "value"});
    QSignalSpy count(&model, &KeyedListModel::countChanged);
    model.setRows(rows("a b:1 b:2 c"));
    EXPECT_EQ(ids(model), "a b:1 c");
    EXPECT_EQ(count.count(), 1);

    QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);
    EXPECT_TRUE(model.moveItem(0, 2));
    EXPECT_EQ(ids(model), "b:1 c a");
    EXPECT_TRUE(model.moveItem(2, 0));
    EXPECT_EQ(ids(model), "a b:1 c");
    EXPECT_FALSE(model.moveItem(0, 3));
    EXPECT_EQ(moved.count(), 2);
}

}  // namespace
