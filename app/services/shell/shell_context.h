#pragma once

// What the start sequence hands to the root view and the app shell: the session that
// survived the last run, how to reopen it, and the saved language setting (for the
// tray menu) with its changes. Set by the entry point before the root view starts.

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

#include "models/active_focus_session.h"

namespace tamrivel {

// The resource path of a file of the QML module `Tamrivel` (":/.../Tamrivel/<relative>"),
// or an empty text when the module holds no such file.
QString qmlModuleFile(const QString& relativePath);
// The same as a "qrc:" URL text.
QString qmlModuleUrl(const QString& relativePath);

class ShellContext : public QObject {
    Q_OBJECT
public:
    static ShellContext& instance();

    std::optional<ActiveFocusSession> restoredSession;
    // Opens the focus session screen over the shell for a reopened session;
    // `context` lies inside the shell.
    std::function<void(const ActiveFocusSession& session, QObject* context)> resumeFocusSession;
    // The "locale" setting as saved; none for "system".
    std::function<std::optional<QString>()> savedLocale;
    // Whether the onboarding page exists and onboarding is completed.
    std::function<bool()> onboardingCompleted;

signals:
    void savedLocaleChanged();
    void onboardingCompletedChanged();

private:
    ShellContext() = default;
};

}  // namespace tamrivel
