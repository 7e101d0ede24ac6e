#include "pages/garden/plant_garden_page_state.h"

#include "l10n/texts.h"
#include "models/garden_icons.h"
#include "utils/navigator.h"

namespace tamrivel {

namespace {
// Outside the coroutines: GCC 12 miscompiles string literals inside coroutine bodies.
QString pageType() { return QStringLiteral("PlantGardenPage"); }
}  // namespace

PlantGardenPageState::PlantGardenPageState(std::optional<Garden> garden, QObject* parent)
    : QObject(parent),
      m_garden(std::move(garden)),
      m_accent(m_garden ? m_garden->accentColor : kAccentChoices[0]),
      m_iconKey(m_garden ? GardenIcons::normalizeKey(m_garden->iconKey) : GardenIcons::iconKeys().first()) {
    if (m_garden) m_nameText = m_garden->name;
    connect(&Texts::instance(), &Texts::languageChanged, this, &PlantGardenPageState::nameErrorChanged);
}

QString PlantGardenPageState::previewName() const {
    const QString trimmed = m_nameText.trimmed();
    // In English in both languages.
    return trimmed.isEmpty() ? QStringLiteral("Garden Name") : trimmed;
}

QString PlantGardenPageState::nameError() const {
    return m_nameRefused ? t(QStringLiteral("Please enter a garden name"), QStringLiteral("请输入花园名称")) : QString();
}

QList<QColor> PlantGardenPageState::accentChoices() const {
    QList<QColor> out;
    for (const quint32 c : kAccentChoices) out << QColor::fromRgba(c);
    return out;
}

QStringList PlantGardenPageState::iconKeys() const { return GardenIcons::iconKeys(); }

void PlantGardenPageState::setNameText(const QString& text) {
    if (text == m_nameText) return;
    m_nameText = text;
    emit nameTextChanged();
}

void PlantGardenPageState::pickAccent(int index) {
    if (index < 0 || index >= int(std::size(kAccentChoices)) || kAccentChoices[index] == m_accent) return;
    m_accent = kAccentChoices[index];
    emit accentChanged();
}

void PlantGardenPageState::pickIcon(const QString& key) {
    if (key == m_iconKey || !GardenIcons::iconKeys().contains(key)) return;
    m_iconKey = key;
    emit iconKeyChanged();
}

Garden PlantGardenPageState::result() const {
    Garden g;
    g.id = m_garden ? m_garden->id : std::nullopt;
    g.userId = QString();
    g.name = m_nameText.trimmed();
    g.accentColor = m_accent;
    g.iconKey = m_iconKey;
    g.iconColor = m_accent;
    g.iconBackground = tinted(m_accent);
    g.sessions = m_garden ? m_garden->sessions : 0;
    g.nectarMinutes = m_garden ? m_garden->nectarMinutes : 0;
    g.flowers = m_garden ? m_garden->flowers : 0;
    g.createdAt = m_garden ? m_garden->createdAt : std::nullopt;
    g.isDefault = m_garden ? m_garden->isDefault : false;
    g.sortOrder = m_garden ? m_garden->sortOrder : 0;
    return g;
}

void PlantGardenPageState::submit() {
    // The form is checked only here, and the message stays until the next Save.
    const bool refused = m_nameText.trimmed().isEmpty();
    if (refused != m_nameRefused) {
        m_nameRefused = refused;
        emit nameErrorChanged();
    }
    if (refused) return;
    Navigator::instance().close(this, QVariant::fromValue(result()));
}

void PlantGardenPageState::back() { Navigator::instance().close(this); }

QCoro::Task<std::optional<Garden>> showPlantGardenPage(std::optional<Garden> garden) {
    auto* state = new PlantGardenPageState(std::move(garden));
    const std::optional<QVariant> saved = co_await Navigator::instance().push(pageType(), state);
    if (!saved || !saved->canConvert<Garden>()) co_return std::nullopt;
    co_return saved->value<Garden>();
}

}  // namespace tamrivel
