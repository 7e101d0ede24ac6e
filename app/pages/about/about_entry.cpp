#include "pages/about/about_entry.h"

namespace tamrivel {

// The page itself comes with the update check.
QCoro::Task<void> showAboutPage() { co_return; }

}  // namespace tamrivel
