#pragma once

#include <QObject>

namespace tamrivel {

// An integer that only grows. Each raise() tells the listeners that the data behind
// it changed; they reload. The value itself carries no meaning beyond "changed".
class ChangeCounter : public QObject {
    Q_OBJECT
    Q_PROPERTY(int value READ value NOTIFY changed)

public:
    explicit ChangeCounter(QObject* parent = nullptr);

    int value() const { return m_value; }

    // Adds one and emits changed() with the new value.
    void raise();

signals:
    void changed(int value);

private:
    int m_value = 0;
};

}  // namespace tamrivel
