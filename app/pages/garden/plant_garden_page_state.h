#pragma once

// The garden form, for a new garden or an edited one: its name, one of four accent
// colours and one of the 18 garden icons, with a live preview. It stores nothing: Save
// closes the page with the garden built from the form (the caller inserts or updates
// it), back closes it with none.
//
//   const std::optional<Garden> garden = co_await showPlantGardenPage(edited);
//
// The icon colour is the accent, the icon background the accent under the alpha byte
// 0x2E (0.18). An edited garden whose accent or icon the form does not offer keeps it
// until another one is picked.

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <optional>

#include "models/garden.h"

namespace tamrivel {

class PlantGardenPageState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by showPlantGardenPage")
    Q_PROPERTY(bool editing READ editing CONSTANT)
    Q_PROPERTY(QString nameText READ nameText NOTIFY nameTextChanged)
    // The trimmed name, or "Garden Name" (in English in both languages) while it is empty.
    Q_PROPERTY(QString previewName READ previewName NOTIFY nameTextChanged)
    Q_PROPERTY(QString nameError READ nameError NOTIFY nameErrorChanged)
    Q_PROPERTY(QColor accent READ accent NOTIFY accentChanged)
    // The accent under the preview's and the selected tile's alpha (0.18).
    Q_PROPERTY(QColor accentTint READ accentTint NOTIFY accentChanged)
    Q_PROPERTY(QList<QColor> accentChoices READ accentChoices CONSTANT)
    Q_PROPERTY(QString iconKey READ iconKey NOTIFY iconKeyChanged)
    Q_PROPERTY(QStringList iconKeys READ iconKeys CONSTANT)

public:
    static constexpr quint32 kAccentChoices[] = {0xFFF2C94C, 0xFFF4A261, 0xFF2F6B4F, 0xFF8D6E63};
    static constexpr quint32 kTintAlpha = 0x2E;  // 0.18 x 255, to the nearest whole number

    explicit PlantGardenPageState(std::optional<Garden> garden, QObject* parent = nullptr);

    Q_INVOKABLE void setNameText(const QString& text);
    Q_INVOKABLE void pickAccent(int index);
    Q_INVOKABLE void pickIcon(const QString& key);
    // Save: a name that is not blank closes the page with the garden; a blank one shows
    // the field's message.
    Q_INVOKABLE void submit();
    Q_INVOKABLE void back();

    bool editing() const { return m_garden.has_value(); }
    QString nameText() const { return m_nameText; }
    QString previewName() const;
    QString nameError() const;
    QColor accent() const { return QColor::fromRgba(m_accent); }
    QColor accentTint() const { return QColor::fromRgba(tinted(m_accent)); }
    QList<QColor> accentChoices() const;
    QString iconKey() const { return m_iconKey; }
    QStringList iconKeys() const;

    // What Save hands back.
    Garden result() const;
    // `argb` with the alpha byte 0x2E.
    static quint32 tinted(quint32 argb) { return (argb & 0x00FFFFFFu) | (kTintAlpha << 24); }

signals:
    void nameTextChanged();
    void nameErrorChanged();
    void accentChanged();
    void iconKeyChanged();

private:
    std::optional<Garden> m_garden;
    QString m_nameText;
    quint32 m_accent;
    QString m_iconKey;
    bool m_nameRefused = false;
};

// Opens the garden form (empty for a new garden); the garden from Save, or none when
// the user went back.
QCoro::Task<std::optional<Garden>> showPlantGardenPage(std::optional<Garden> garden);

}  // namespace tamrivel
