#pragma once

// Opening the sign-in page from elsewhere (the first-harvest prompt, the profile page).
// The opener logs "login_view" with its own source before it calls this; the page logs
// no event itself.

#include <QCoroTask>

#include <optional>

namespace tamrivel {

// Pushes the sign-in page; completes with true when the user signed in through it
// (directly, or through the registration or reset page), and with no value when the
// user closed it.
QCoro::Task<std::optional<bool>> showLoginPage();

}  // namespace tamrivel
