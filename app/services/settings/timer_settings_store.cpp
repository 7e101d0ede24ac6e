#include "services/settings/timer_settings_store.h"

#include "services/app_db.h"
#include "services/settings/settings_keys.h"
#include "services/settings/settings_values.h"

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
    return {{kWorkMinutes, QString::number(kDefaultWorkMinutes)},
            {kShortBreakMinutes, QString::number(kDefaultShortBreakMinutes)},
            {kLongBreakMinutes, QString::number(kDefaultLongBreakMinutes)},
            {kLongBreakAfter, QString::number(kDefaultLongBreakAfter)},
            {kThemeMode, themeModeText(ThemeMode::System)},
            {kLocale, localeText(std::nullopt)},
            {kAutoBreak, QStringLiteral("0")}};
}

QCoro::Task<QMap<QString, QString>> TimerSettingsStore::load() {
    const QueryOptions everything;
    const DbRows rows = co_await AppDatabase::instance().queryRows(kTable, everything);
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
        const QVariantList keyArgs{key};
        co_await txn.remove(kTable, QStringLiteral("id = ?"), keyArgs);
        const RowValues row{{QStringLiteral("id"), key}, {QStringLiteral("key"), key}, {QStringLiteral("value"), value}};
        co_await txn.insert(kTable, row);
    }
}
}  // namespace

QCoro::Task<> TimerSettingsStore::saveAll(SettingsEntries values) {
    AppDb db = co_await AppDatabase::instance().db();
    const auto body = [values](AppTxn& txn) { return writeEntries(txn, values); };
    co_await db.transaction(body);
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
        co_await saveAll(missing);
    }
}

}  // namespace tamrivel
