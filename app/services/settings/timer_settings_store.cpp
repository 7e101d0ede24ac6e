#include "services/settings/timer_settings_store.h"

#include "services/app_db.h"
#include "services/settings/settings_keys.h"

namespace tamrivel {

namespace {
const QString kTable = QStringLiteral("timer_settings");
}

TimerSettingsStore& TimerSettingsStore::instance() {
    static TimerSettingsStore* store = new TimerSettingsStore();
    return *store;
}

SettingsEntries TimerSettingsStore::defaults() {
    using namespace settings;
    return {{kWorkMinutes, QStringLiteral("25")},      {kShortBreakMinutes, QStringLiteral("5")},
            {kLongBreakMinutes, QStringLiteral("15")}, {kLongBreakAfter, QStringLiteral("4")},
            {kThemeMode, QStringLiteral("system")},    {kLocale, QStringLiteral("system")},
            {kAutoBreak, QStringLiteral("0")}};
}

QCoro::Task<QMap<QString, QString>> TimerSettingsStore::load() {
    auto call1 = AppDatabase::instance().db();
    AppDb db = co_await std::move(call1);
    auto call2 = db.query(kTable, QueryOptions{});
    const DbRows rows = co_await std::move(call2);
    QMap<QString, QString> map;
    for (const DbRow& row : rows) {
        map.insert(row.value(QStringLiteral("key")).toString(),
                   row.value(QStringLiteral("value")).toString());
    }
    co_return map;
}

namespace {
QCoro::Task<> writeEntries(AppTxn& txn, SettingsEntries values) {
    for (const auto& [key, value] : values) {
        auto call3 = txn.remove(kTable, QStringLiteral("id = ?"), {key});
        co_await std::move(call3);
        auto call4 = txn.insert(kTable, {{QStringLiteral("id"), key},
                                     {QStringLiteral("key"), key},
                                     {QStringLiteral("value"), value}});
        co_await std::move(call4);
    }
}
}  // namespace

QCoro::Task<> TimerSettingsStore::saveAll(SettingsEntries values) {
    auto call5 = AppDatabase::instance().db();
    AppDb db = co_await std::move(call5);
    auto call6 = db.transaction([values](AppTxn& txn) { return writeEntries(txn, values); });
    co_await std::move(call6);
    m_changeCounter.raise();
}

QCoro::Task<> TimerSettingsStore::ensureDefaults() {
    const QMap<QString, QString> stored = co_await load();
    SettingsEntries missing;
    for (const auto& entry : defaults()) {
        if (!stored.contains(entry.first)) {
            missing.append(entry);
        }
    }
    if (!missing.isEmpty()) {
        auto call7 = saveAll(missing);
        co_await std::move(call7);
    }
}

}  // namespace tamrivel
