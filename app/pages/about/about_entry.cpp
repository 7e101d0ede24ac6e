#include "pages/about/about_entry.h"

#include "pages/about/about_page_state.h"
#include "utils/navigator.h"

namespace tamrivel {

namespace {
QString pageType() { return QStringLiteral("AboutPage"); }
}  // namespace

QCoro::Task<void> showAboutPage() {
    auto* state = new AboutPageState();
    co_await Navigator::instance().push(pageType(), state);
}

}  // namespace tamrivel
