#pragma once

// Opening the about page from elsewhere (the profile page's More card).

#include <QCoroTask>

namespace tamrivel {

// Pushes the about page; completes when the user leaves it.
QCoro::Task<void> showAboutPage();

}  // namespace tamrivel
