#include "pages/storage/weekly_bar_chart_state.h"

#include <QVariantMap>

#include "l10n/texts.h"
#include "services/storage/storage_formats.h"

namespace tamrivel {

namespace {
QString kindName(storage::BarKind kind) {
    switch (kind) {
    case storage::BarKind::Highlight:
        return QStringLiteral("highlight");
    case storage::BarKind::Normal:
        return QStringLiteral("normal");
    case storage::BarKind::Empty:
        break;
    }
    return QStringLiteral("empty");
}
}  // namespace

WeeklyBarChartState::WeeklyBarChartState(QObject* parent) : QObject(parent) {
    connect(&Texts::instance(), &Texts::languageChanged, this, &WeeklyBarChartState::barsChanged);
}

void WeeklyBarChartState::setValues(const QList<int>& values) {
    if (values == m_values) return;
    m_values = values;
    emit valuesChanged();
    emit barsChanged();
}

void WeeklyBarChartState::setHighlightIndex(int index) {
    if (index == m_highlightIndex) return;
    m_highlightIndex = index;
    emit highlightIndexChanged();
    emit barsChanged();
}

QVariantList WeeklyBarChartState::bars() const {
    std::array<int, 7> values{};
    if (m_values.size() == 7) std::copy(m_values.begin(), m_values.end(), values.begin());
    const bool zh = Texts::instance().isZh();
    QVariantList out;
    const std::array<storage::Bar, 7> bars = storage::weekBars(values, m_highlightIndex);
    for (int i = 0; i < 7; ++i) {
        const storage::Bar& bar = bars[static_cast<size_t>(i)];
        out.append(QVariantMap{{QStringLiteral("value"), bar.value},
                               {QStringLiteral("height"), bar.height},
                               {QStringLiteral("kind"), kindName(bar.kind)},
                               {QStringLiteral("label"), storage::weekdayLabel(i + 1, zh)},
                               {QStringLiteral("highlighted"), i == m_highlightIndex}});
    }
    return out;
}

}  // namespace tamrivel
