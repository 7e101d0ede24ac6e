#pragma once

// Settings, gardens and today's figures for the timer page's screen tests.

#include <QDate>
#include <QMap>

#include <map>
#include <vector>

#include "services/focus/timer_page_data.h"

namespace tamrivel::focus::test {

class FakeTimerPageData final : public TimerPageData {
public:
    QMap<QString, QString> stored;
    QList<Garden> gardensList;
    std::map<QDate, int> dropsByDay;
    int streakDays = 0;
    int goal = 3;
    std::vector<QMap<QString, QString>> saves;

    // Copies: QCoro takes a returned lvalue by move.
    QCoro::Task<QMap<QString, QString>> loadSettings() override { co_return QMap<QString, QString>(stored); }
    QCoro::Task<void> saveSettings(QMap<QString, QString> values) override {
        saves.push_back(values);
        for (auto it = values.begin(); it != values.end(); ++it) stored[it.key()] = it.value();
        emit settingsChanged();
        co_return;
    }
    QCoro::Task<QList<Garden>> allGardens() override { co_return QList<Garden>(gardensList); }
    QCoro::Task<int> totalHoneyDrops(QDate day) override {
        auto it = dropsByDay.find(day);
        co_return it == dropsByDay.end() ? 0 : it->second;
    }
    QCoro::Task<int> currentStreak() override { co_return streakDays; }
    int dailyGoal() const override { return goal; }

    static Garden garden(const QString& id, const QString& name, bool isDefault = false,
                         const QString& icon = QStringLiteral("yard"), QRgb iconColor = 0xFFF2C94C) {
        Garden g;
        g.id = id;
        g.name = name;
        g.isDefault = isDefault;
        g.iconKey = icon;
        g.iconColor = iconColor;
        return g;
    }
};

}  // namespace tamrivel::focus::test
