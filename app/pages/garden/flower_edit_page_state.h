#pragma once

// The flower form, for a new flower or an edited one: title, garden, scheduled day and
// estimate. It stores nothing: Save closes the page with the flower built from the
// form and the caller inserts or updates it.
//
//   const std::optional<Flower> flower = co_await showFlowerEditPage(gardens, edited);
//
// `gardens` are the gardens offered, the first being the choice for a new flower.
// An edited flower keeps its garden (the repository does not move flowers): the
// drop-down shows it, disabled; a garden no longer among `gardens` shows as the
// default garden. A stored estimate outside 1 to 7 is offered as an extra item, so
// saving keeps it. The day starts at today's local midnight when the flower has none.

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <optional>

#include "models/flower.h"
#include "models/garden.h"

namespace tamrivel {

class FlowerEditPageState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by showFlowerEditPage")
    Q_PROPERTY(bool editing READ editing CONSTANT)
    Q_PROPERTY(QString titleText READ titleText NOTIFY titleTextChanged)
    Q_PROPERTY(bool gardenChoiceShown READ gardenChoiceShown CONSTANT)
    Q_PROPERTY(bool gardenChoiceEnabled READ gardenChoiceEnabled CONSTANT)
    // Each {id, name, icon, iconColor}.
    Q_PROPERTY(QVariantList gardens READ gardens NOTIFY gardensChanged)
    Q_PROPERTY(QString gardenId READ gardenId NOTIFY gardenIdChanged)
    Q_PROPERTY(QString dateLabel READ dateLabel NOTIFY dateLabelChanged)
    Q_PROPERTY(QList<int> estimates READ estimates CONSTANT)
    Q_PROPERTY(int estimate READ estimate NOTIFY estimateChanged)

public:
    FlowerEditPageState(QList<Garden> gardens, std::optional<Flower> flower, QObject* parent = nullptr);

    Q_INVOKABLE void setTitleText(const QString& text);
    Q_INVOKABLE void pickGarden(const QString& id);
    Q_INVOKABLE void pickEstimate(int estimate);
    // The date box: the day choices, and the calendar for a day of one's own.
    Q_INVOKABLE void pickDate();
    // Save: with a title that is not blank, closes the page with the flower.
    Q_INVOKABLE void submit();
    Q_INVOKABLE void back();

    bool editing() const { return m_flower.has_value(); }
    QString titleText() const { return m_titleText; }
    bool gardenChoiceShown() const { return m_gardens.size() > 1 || editing(); }
    bool gardenChoiceEnabled() const { return !editing(); }
    QVariantList gardens() const;
    QString gardenId() const { return m_gardenId; }
    QString dateLabel() const;
    QList<int> estimates() const;
    int estimate() const { return m_estimate; }
    std::optional<QDateTime> scheduledDate() const { return m_scheduled; }

    // What Save hands back.
    Flower result() const;

signals:
    void titleTextChanged();
    void gardensChanged();
    void gardenIdChanged();
    void dateLabelChanged();
    void estimateChanged();

private:
    QCoro::Task<void> chooseDate();
    void setScheduled(std::optional<QDateTime> scheduled);

    QList<Garden> m_gardens;
    std::optional<Flower> m_flower;
    QString m_titleText;
    QString m_gardenId;
    int m_estimate = 1;
    std::optional<QDateTime> m_scheduled;
    bool m_choosingDate = false;
};

// Opens the flower form; the flower from Save, or none when the user went back.
QCoro::Task<std::optional<Flower>> showFlowerEditPage(QList<Garden> gardens,
                                                      std::optional<Flower> flower = std::nullopt);

}  // namespace tamrivel
