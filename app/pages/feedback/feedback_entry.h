#pragma once

// Opening the feedback page from elsewhere (the profile page's More card).

#include <QCoroTask>

namespace tamrivel {

// Pushes the feedback page; completes when the user leaves it.
QCoro::Task<void> showFeedbackPage();

}  // namespace tamrivel
