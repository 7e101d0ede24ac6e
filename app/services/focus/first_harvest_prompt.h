#pragma once

// The invitation to create an account after a first completed session. The focus
// session calls it without waiting; until the prompt is built the default does nothing.

#include <QObject>
#include <QPointer>

#include <QCoroTask>

namespace tamrivel::focus {

class FirstHarvestPrompt {
public:
    virtual ~FirstHarvestPrompt() = default;

    // `context` is the screen that asks; the prompt shows only while it exists.
    virtual QCoro::Task<void> maybeShow(QPointer<QObject> context);

    static FirstHarvestPrompt& instance();
    // nullptr puts the default back.
    static void setInstance(FirstHarvestPrompt* prompt);
};

}  // namespace tamrivel::focus
