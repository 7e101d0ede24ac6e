#include "utils/navigator.h"

#include <QCoreApplication>
#include <QEasingCurve>
#include <QKeyEvent>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QRegularExpression>

#include <utility>

#include "l10n/texts.h"

namespace tamrivel {

namespace {
// "Type" (of the Tamrivel module) or "Module.Name.Type".
bool isTypeName(const QString& type) {
    static const QRegularExpression pattern(QStringLiteral("^([A-Za-z][A-Za-z0-9_]*\\.)*[A-Z][A-Za-z0-9_]*$"));
    return pattern.match(type).hasMatch();
}

QByteArray sourceFor(const QString& type) {
    const qsizetype dot = type.lastIndexOf(u'.');
    const QString module = dot < 0 ? QStringLiteral("Tamrivel") : type.left(dot);
    const QString name = dot < 0 ? type : type.mid(dot + 1);
    return QStringLiteral("import %1\n%2 {}\n").arg(module, name).toUtf8();
}

QObject* upOf(QObject* o) {
    if (auto* item = qobject_cast<QQuickItem*>(o); item && item->parentItem()) return item->parentItem();
    return o->parent();
}
}  // namespace

Navigator& Navigator::instance() {
    static Navigator* navigator = new Navigator();
    return *navigator;
}

void Navigator::attach(QQuickItem* host) {
    if (!host || host == m_host) return;
    if (m_host) detach(m_host);
    m_host = host;
    auto layout = [this] {
        if (!m_host) return;
        for (Entry& e : m_entries) {
            QQuickItem* shown = e.frame ? e.frame.data() : e.item.data();
            if (shown) shown->setSize(m_host->size());
        }
    };
    connect(host, &QQuickItem::widthChanged, this, layout);
    connect(host, &QQuickItem::heightChanged, this, layout);
    connect(host, &QObject::destroyed, this, [this, host] {
        if (m_host == host || !m_host) detach(nullptr);
    });
    connect(host, &QQuickItem::windowChanged, this, &Navigator::watchWindow);
    watchWindow(host->window());
}

void Navigator::watchWindow(QQuickWindow* window) {
    if (m_watchedWindow == window) return;
    if (m_watchedWindow) m_watchedWindow->removeEventFilter(this);
    m_watchedWindow = window;
    if (window) window->installEventFilter(this);
}

bool Navigator::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || watched != m_watchedWindow || m_entries.empty()) return false;
    const Entry& top = m_entries.back();
    if (top.kind == Kind::Page || !top.frame) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
    const bool backward = key->key() == Qt::Key_Backtab ||
                          (key->key() == Qt::Key_Tab && (key->modifiers() & Qt::ShiftModifier));
    if (key->key() != Qt::Key_Tab && !backward) return false;
    return moveFocusInside(top.frame, !backward);
}

bool Navigator::moveFocusInside(QQuickItem* frame, bool forward) {
    const auto inside = [frame](const QQuickItem* item) {
        for (const QQuickItem* i = item ? item->parentItem() : nullptr; i; i = i->parentItem())
            if (i == frame) return true;
        return false;
    };
    QQuickItem* from = m_watchedWindow->activeFocusItem();
    if (!from || !inside(from)) from = frame;
    QQuickItem* next = from;
    // The chain runs through the whole window; take the next stop that lies in the frame.
    for (int guard = 0; guard < 10000; ++guard) {
        next = next->nextItemInFocusChain(forward);
        if (!next || next == from) return true;  // nothing else to focus: stay
        if (inside(next)) {
            next->forceActiveFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return true;
}

void Navigator::detach(QQuickItem* host) {
    if (host && host != m_host) return;
    if (m_host) disconnect(m_host, nullptr, this, nullptr);
    m_host = nullptr;
    watchWindow(nullptr);
    std::vector<Entry> entries = std::exchange(m_entries, {});
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        finish(*it, std::nullopt);
        if (it->frame) delete it->frame.data();
        if (it->item) delete it->item.data();
    }
    qDeleteAll(m_components);
    m_components.clear();
    if (!entries.empty()) entriesChanged();
}

QQuickItem* Navigator::create(const QString& type, const QVariantMap& properties) {
    if (!m_host) throw NavigationError("no navigator host is attached");
    if (!isTypeName(type)) throw NavigationError("not a type name: " + type.toStdString());
    QQmlEngine* engine = qmlEngine(m_host);
    if (!engine) throw NavigationError("the navigator host has no QML engine");
    QQmlComponent*& component = m_components[type];
    if (!component) {
        component = new QQmlComponent(engine, this);
        component->setData(sourceFor(type),
                           // A local URL: the component then loads at once, not over the network.
                           QUrl(QStringLiteral("file:///tamrivel-navigator/%1.qml").arg(type)));
    }
    if (component->isError()) {
        const QString errors = component->errorString();
        delete component;
        m_components.remove(type);
        throw NavigationError("cannot load " + type.toStdString() + ": " + errors.toStdString());
    }
    QQmlContext* context = qmlContext(m_host);
    QObject* object = component->createWithInitialProperties(properties, context ? context : engine->rootContext());
    auto* item = qobject_cast<QQuickItem*>(object);
    if (!item) {
        delete object;
        throw NavigationError("cannot create " + type.toStdString() + ": " + component->errorString().toStdString());
    }
    QQmlEngine::setObjectOwnership(item, QQmlEngine::CppOwnership);
    return item;
}

std::shared_ptr<Navigator::Outcome> Navigator::open(Kind kind, const QString& type, const QVariantMap& properties,
                                                    PageTransition transition, QPointer<QQuickItem>* opened,
                                                    std::optional<size_t> replaceAt, QObject* state) {
    QQuickItem* item = nullptr;
    if (state) {
        // The view's state lives as long as the view, also when the view cannot be made.
        std::unique_ptr<QObject> owned(state);
        QVariantMap withState = properties;
        withState.insert(QStringLiteral("viewState"), QVariant::fromValue(state));
        item = create(type, withState);
        owned.release()->setParent(item);
    } else {
        item = create(type, properties);
    }
    QQuickItem* frame = nullptr;
    if (kind != Kind::Page) {
        try {
            frame = create(kind == Kind::Sheet ? QStringLiteral("SheetFrame") : QStringLiteral("DialogFrame"), {});
        } catch (...) {
            delete item;
            throw;
        }
        frame->setParent(m_host);
        frame->setParentItem(m_host);
        item->setParent(frame);
        frame->setProperty("content", QVariant::fromValue(item));
    } else {
        item->setParent(m_host);
        item->setParentItem(m_host);
    }
    QQuickItem* shown = frame ? frame : item;
    shown->setSize(m_host->size());

    QQuickItem* focused = m_host->window() ? m_host->window()->activeFocusItem() : nullptr;
    const bool focusVisible = focused && focused->property("visualFocus").toBool();
    if (replaceAt) {
        // The replaced page's caller had the focus before it; so does the new page's.
        focused = m_entries[*replaceAt].focusBefore;
        closeFrom(*replaceAt, std::nullopt);
    }
    Entry entry{kind, item, frame, transition, std::make_shared<Outcome>(), focused, focusVisible};
    auto outcome = entry.outcome;
    m_entries.push_back(std::move(entry));
    if (opened) *opened = item;
    entriesChanged();
    // The keyboard works on what was opened: Tab goes on from here, Escape reaches a frame.
    shown->forceActiveFocus(Qt::OtherFocusReason);
    animateIn(shown, kind == Kind::Page ? transition : PageTransition::Standard);
    return outcome;
}

QCoro::Task<std::optional<QVariant>> Navigator::push(const QString& type, const QVariantMap& properties,
                                                     PageTransition transition, QPointer<QQuickItem>* pushed) {
    auto outcome = open(Kind::Page, type, properties, transition, pushed);
    // A named awaiter (GCC 12: see services/app_db.h).
    Awaiter waiting{outcome};
    co_return co_await waiting;
}

QCoro::Task<std::optional<QVariant>> Navigator::openWithState(Kind kind, const QString& type, QObject* state,
                                                              PageTransition transition,
                                                              QPointer<QQuickItem>* opened) {
    auto outcome = open(kind, type, {}, transition, opened, std::nullopt, state);
    // A named awaiter (GCC 12: see services/app_db.h).
    Awaiter waiting{outcome};
    co_return co_await waiting;
}

bool Navigator::replaceWithState(QObject* inside, const QString& type, QObject* state, PageTransition transition) {
    auto i = indexOf(inside);
    if (!i) {
        delete state;
        return false;
    }
    open(Kind::Page, type, {}, transition, nullptr, *i, state);
    return true;
}

QCoro::Task<std::optional<QVariant>> Navigator::showSheet(const QString& type, const QVariantMap& properties,
                                                          QPointer<QQuickItem>* shown) {
    auto outcome = open(Kind::Sheet, type, properties, PageTransition::Standard, shown);
    // A named awaiter (GCC 12: see services/app_db.h).
    Awaiter waiting{outcome};
    co_return co_await waiting;
}

QCoro::Task<std::optional<QVariant>> Navigator::showDialog(const QString& type, const QVariantMap& properties,
                                                           QPointer<QQuickItem>* shown) {
    auto outcome = open(Kind::Dialog, type, properties, PageTransition::Standard, shown);
    // A named awaiter (GCC 12: see services/app_db.h).
    Awaiter waiting{outcome};
    co_return co_await waiting;
}

QCoro::Task<std::optional<bool>> Navigator::confirm(ConfirmRequest request) {
    const QVariantMap properties{
        {QStringLiteral("title"), request.title},
        {QStringLiteral("message"), request.message},
        {QStringLiteral("confirmLabel"),
         request.confirmLabel.isEmpty() ? t(QStringLiteral("OK"), QStringLiteral("确定")) : request.confirmLabel},
        {QStringLiteral("cancelLabel"),
         request.cancelLabel.isEmpty() ? t(QStringLiteral("Cancel"), QStringLiteral("取消")) : request.cancelLabel},
        {QStringLiteral("destructive"), request.destructive},
    };
    auto outcome = open(Kind::Dialog, QStringLiteral("ConfirmDialog"), properties, PageTransition::Standard, nullptr);
    Awaiter waiting{outcome};
    const std::optional<QVariant> answer = co_await waiting;
    if (!answer || answer->typeId() != QMetaType::Bool) co_return std::nullopt;
    co_return answer->toBool();
}

std::optional<size_t> Navigator::indexOf(QObject* inside) const {
    for (QObject* o = inside; o; o = upOf(o)) {
        for (size_t i = m_entries.size(); i-- > 0;) {
            const Entry& e = m_entries[i];
            if (e.item == o || (e.frame && e.frame == o)) return i;
        }
    }
    return std::nullopt;
}

QQuickItem* Navigator::entryOf(QObject* inside) const {
    auto i = indexOf(inside);
    return i ? m_entries[*i].item.data() : nullptr;
}

std::optional<Navigator::Kind> Navigator::kindOf(QObject* inside) const {
    auto i = indexOf(inside);
    if (!i) return std::nullopt;
    return m_entries[*i].kind;
}

bool Navigator::isShown(const QObject* object) {
    for (const QObject* o = object; o; o = upOf(const_cast<QObject*>(o))) {
        if (o->property("_leaving").toBool()) return false;
    }
    return object != nullptr;
}

QQuickItem* Navigator::topPage() const {
    for (size_t i = m_entries.size(); i-- > 0;) {
        if (m_entries[i].kind == Kind::Page) return m_entries[i].item;
    }
    return nullptr;
}

bool Navigator::close(QObject* inside, const QVariant& result) {
    auto i = indexOf(inside);
    if (!i) return false;
    closeFrom(*i, result);
    return true;
}

bool Navigator::close(QObject* inside) {
    auto i = indexOf(inside);
    if (!i) return false;
    closeFrom(*i, std::nullopt);
    return true;
}

bool Navigator::popTo(QObject* inside) {
    auto i = indexOf(inside);
    if (!i) return false;
    if (*i + 1 < m_entries.size()) closeFrom(*i + 1, std::nullopt);
    return true;
}

bool Navigator::replace(QObject* inside, const QString& type, const QVariantMap& properties) {
    return replace(inside, type, properties, PageTransition::Standard);
}

bool Navigator::replace(QObject* inside, const QString& type, const QVariantMap& properties,
                        PageTransition transition) {
    auto i = indexOf(inside);
    if (!i) return false;
    open(Kind::Page, type, properties, transition, nullptr, *i);
    return true;
}

void Navigator::entriesChanged() {
    if (depth() != m_shownDepth) {
        m_shownDepth = depth();
        emit depthChanged();
    }
    if (topPage() != m_shownTopPage) {
        m_shownTopPage = topPage();
        emit topPageChanged();
    }
}

void Navigator::closeFrom(size_t index, std::optional<QVariant> resultForIndex) {
    if (index >= m_entries.size()) return;
    QPointer<QQuickItem> refocus;
    bool refocusVisible = false;
    while (m_entries.size() > index) {
        Entry entry = std::move(m_entries.back());
        m_entries.pop_back();
        const bool named = m_entries.size() == index;
        finish(entry, named ? resultForIndex : std::nullopt);
        QQuickItem* shown = entry.frame ? entry.frame.data() : entry.item.data();
        if (shown) animateOutAndDelete(shown, entry.kind == Kind::Page ? entry.transition : PageTransition::Standard);
        if (named && entry.focusBefore) {
            refocus = entry.focusBefore;
            refocusVisible = entry.focusWasVisible;
        }
    }
    entriesChanged();
    updateVisibility();
    if (refocus && refocus->isVisible())
        refocus->forceActiveFocus(refocusVisible ? Qt::TabFocusReason : Qt::OtherFocusReason);
}

void Navigator::finish(Entry& entry, std::optional<QVariant> result) {
    auto outcome = entry.outcome;
    if (!outcome || outcome->done) return;
    outcome->done = true;
    outcome->value = std::move(result);
    // Resumed from the event loop, never inside the call that closed it, so the
    // closing code finishes first.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [outcome] {
            if (auto h = std::exchange(outcome->waiter, {})) h.resume();
        },
        Qt::QueuedConnection);
}

void Navigator::updateVisibility() {
    // Pages under the topmost page are hidden; sheets and dialogs leave the page
    // below them in view.
    bool covered = false;
    for (size_t i = m_entries.size(); i-- > 0;) {
        Entry& e = m_entries[i];
        QQuickItem* shown = e.frame ? e.frame.data() : e.item.data();
        if (shown) shown->setVisible(!covered);
        if (e.kind == Kind::Page) covered = true;
    }
    // Declared content of the host (the app shell) counts as the bottom page.
    if (m_host) {
        const auto children = m_host->childItems();
        for (QQuickItem* child : children) {
            bool managed = false;
            for (const Entry& e : m_entries) {
                if (e.item == child || e.frame == child) managed = true;
            }
            if (!managed && !child->property("_leaving").toBool()) child->setVisible(!covered);
        }
    }
}

void Navigator::animateIn(QQuickItem* item, PageTransition transition) {
    if (transition == PageTransition::None) {
        updateVisibility();
        return;
    }
    const bool rise = transition == PageTransition::Rise;
    auto* group = new QParallelAnimationGroup(item);
    auto add = [&](const char* property, QVariant from, QVariant to) {
        auto* a = new QPropertyAnimation(item, property, group);
        a->setDuration(rise ? 550 : 250);
        a->setEasingCurve(QEasingCurve::OutCubic);
        a->setStartValue(from);
        a->setEndValue(to);
        group->addAnimation(a);
    };
    add("opacity", 0.0, 1.0);
    add("y", rise ? item->height() : 24.0, 0.0);
    if (rise) add("scale", 0.92, 1.0);
    item->setOpacity(0.0);
    QPointer<QQuickItem> guard(item);
    connect(group, &QAbstractAnimation::finished, this, [this, guard] {
        if (guard) {
            guard->setY(0);
            guard->setOpacity(1);
            guard->setScale(1);
        }
        updateVisibility();
    });
    group->start(QAbstractAnimation::DeleteWhenStopped);
}

void Navigator::animateOutAndDelete(QQuickItem* item, PageTransition transition) {
    item->setProperty("_leaving", true);
    item->setEnabled(false);
    if (transition == PageTransition::None || !item->isVisible()) {
        item->setVisible(false);
        item->deleteLater();
        return;
    }
    const bool rise = transition == PageTransition::Rise;
    auto* group = new QParallelAnimationGroup(item);
    auto add = [&](const char* property, QVariant to) {
        auto* a = new QPropertyAnimation(item, property, group);
        a->setDuration(rise ? 450 : 200);
        a->setEasingCurve(rise ? QEasingCurve::InCubic : QEasingCurve::OutCubic);
        a->setEndValue(to);
        group->addAnimation(a);
    };
    add("opacity", 0.0);
    add("y", rise ? item->height() : 24.0);
    if (rise) add("scale", 0.92);
    item->setZ(item->z() + 1000);  // stays above what it uncovers while it leaves
    connect(group, &QAbstractAnimation::finished, item, &QObject::deleteLater);
    group->start(QAbstractAnimation::DeleteWhenStopped);
}

}  // namespace tamrivel
