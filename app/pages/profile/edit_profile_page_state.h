#pragma once

// Edit profile: the signed-in user changes the display name the profile card shows.
// The field starts with the stored name (empty without one); Save and Enter store the
// trimmed name as the account's "display_name". An empty name is refused under the
// field; a backend failure shows the account error text in the banner and keeps what
// was typed. On success, and only while the page is still shown, it says "Profile
// updated" and closes with true. Opened by showEditProfilePage.

#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <optional>

#include "pages/account/auth_page_state.h"

namespace tamrivel {

class EditProfilePageState : public AuthPageState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by showEditProfilePage")

public:
    explicit EditProfilePageState(QObject* parent = nullptr);

    // The Save button and Enter in the field; nothing while a save runs.
    Q_INVOKABLE void submit();

private:
    QCoro::Task<void> save(NoticeContext notices, QString name);
};

// Pushes the page; true once the name was saved, none when the user left it otherwise.
QCoro::Task<std::optional<bool>> showEditProfilePage();

}  // namespace tamrivel
