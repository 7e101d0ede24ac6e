#pragma once

// The device's settings: text key/value rows of the local-only table
// "timer_settings" (row id = key). Never uploaded; shared by every account on the
// device. Screens that show settings listen to changeCounter() and reload.

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <qcoro/qcorotask.h>

#include "services/change_counter.h"

namespace tamrivel {

// Settings to write, in the order they are written.
using SettingsEntries = QList<QPair<QString, QString>>;

class TimerSettingsStore {
public:
    static TimerSettingsStore& instance();

    ChangeCounter& changeCounter() { return m_changeCounter; }

    // Every row as key -> value, read anew on each call.
    QCoro::Task<QMap<QString, QString>> load();
    // Writes the entries in one transaction (each key's row replaced), then raises
    // the counter. Nothing is written and nothing raised when it fails.
    QCoro::Task<> saveAll(SettingsEntries values);
    // Writes the defaults of the keys that have no row at all; a key with a row keeps
    // its value, even an empty or unreadable one.
    QCoro::Task<> ensureDefaults();

    // The seven keys ensureDefaults() writes, with their values, in order.
    static SettingsEntries defaults();

private:
    TimerSettingsStore() = default;

    ChangeCounter m_changeCounter;
};

}  // namespace tamrivel
