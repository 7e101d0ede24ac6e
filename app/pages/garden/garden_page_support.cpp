#include "pages/garden/garden_page_support.h"

#include "l10n/texts.h"

namespace tamrivel::garden {

bool OneAtATime::start() {
    if (m_running) return false;
    m_running = true;
    return true;
}

OneAtATime::Scope::~Scope() {
    if (m_page) m_gate->m_running = false;
}

namespace {
ConfirmRequest deleteRequest(QString title, QString message) {
    ConfirmRequest r;
    r.title = std::move(title);
    r.message = std::move(message);
    r.confirmLabel = t(QStringLiteral("Delete"), QStringLiteral("删除"));
    r.cancelLabel = t(QStringLiteral("Cancel"), QStringLiteral("取消"));
    r.destructive = true;
    return r;
}
}  // namespace

ConfirmRequest deleteFlowerRequest(const QString& title) {
    return deleteRequest(
        t(QStringLiteral("Delete Flower?"), QStringLiteral("删除花朵？")),
        t(QStringLiteral("Delete \"%1\"? This cannot be undone."), QStringLiteral("删除“%1”？此操作无法撤销。")).arg(title));
}

ConfirmRequest deleteGardenRequest(const QString& name) {
    return deleteRequest(t(QStringLiteral("Delete Garden?"), QStringLiteral("删除花园？")),
                         t(QStringLiteral("Delete \"%1\" and all its flowers? This cannot be undone."),
                           QStringLiteral("删除“%1”及其所有花朵？此操作无法撤销。"))
                             .arg(name));
}

}  // namespace tamrivel::garden
