#pragma once

// The state of a settings row whose switch shows a value read asynchronously: no value
// until the first read returns (the switch shows off meanwhile and can already be
// flipped), then the newest read's value. Every read gets a number; a read that
// finishes after a newer one started, or after the row is gone, is dropped, so the
// last read started wins whatever order they finish in. A failing read leaves the
// value as it was.
//
// A flip shows the new value at once and hands it to the owner, who stores it; it
// voids the reads started before it. A refused or failed change is undone by a later
// read, which the owner starts through one of the row's reload signals. While `busy` (the owner's action runs) the switch
// is disabled.

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <functional>
#include <optional>

namespace tamrivel {

class ProfileSettingsSwitchRowState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the page that shows the row")
    // The value shown: off while none has been read.
    Q_PROPERTY(bool checked READ checked NOTIFY checkedChanged)
    Q_PROPERTY(bool loaded READ loaded NOTIFY checkedChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    using Loader = std::function<QCoro::Task<bool>()>;
    using ChangeHandler = std::function<void(bool)>;

    ProfileSettingsSwitchRowState(Loader loader, ChangeHandler onChanged, QObject* parent = nullptr);
    ~ProfileSettingsSwitchRowState() override;

    bool checked() const { return m_value.value_or(false); }
    bool loaded() const { return m_value.has_value(); }
    std::optional<bool> value() const { return m_value; }
    bool busy() const { return m_busy; }
    void setBusy(bool busy);

    // Each emission of `signal` reads the value again.
    template <typename Sender, typename Signal>
    void reloadOn(Sender* sender, Signal signal) {
        m_reloads << connect(sender, signal, this, [this] { startLoad(); });
    }

    // Reads the value and shows it unless a newer read started meanwhile (tests await it).
    QCoro::Task<void> load();
    void startLoad();

    // The user flipped the switch to `on`.
    Q_INVOKABLE void flip(bool on);

signals:
    void checkedChanged();
    void busyChanged();

private:
    Loader m_loader;
    ChangeHandler m_onChanged;
    std::optional<bool> m_value;
    int m_loadGeneration = 0;
    bool m_busy = false;
    QList<QMetaObject::Connection> m_reloads;
};

}  // namespace tamrivel
