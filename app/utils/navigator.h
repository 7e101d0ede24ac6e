#pragma once

// The app's navigator: full-window pages, bottom sheets and yes/no dialogs, each
// awaitable. A caller co_awaits what it opened and gets the result it was closed with,
// or none when it was closed any other way (popped from below, replaced, dismissed).
//
// Everything is addressed by identity: a page, sheet or dialog is closed by naming it
// (or any object inside it, such as its state class), never as "whatever is on top".
//
//   ConfirmRequest request{.title = t("Delete?", "删除？"), ...};   // a named local (GCC 12)
//   auto yes = co_await Navigator::instance().confirm(request);
//   if (yes == true) ...          // act only on true
//
// A page or sheet whose opener hands it data and hears its choices gets a state object
// made by the opener: the view declares `required property XState viewState` and binds
// to it; the opener connects the state's typed signals in C++ before opening it, and
// the state lives exactly as long as the view:
//
//   auto* sheet = new TimerSettingsSheetState(values, gardens, activeId, autoBreak);
//   connect(sheet, &TimerSettingsSheetState::gardenChosen, this, &TimerPageState::applyGarden);
//   co_await Navigator::instance().showSheet(QStringLiteral("TimerSettingsSheet"), sheet);
//
// From QML: Navigator.close(root, value), Navigator.close(root), Navigator.popTo(page),
// Navigator.replace(page, "BreakSessionPage", {isLong: true, minutes: 15}).
//
// After every wait, a screen changes its state, shows a notice or closes itself only
// while it is still shown. Every coroutine of a screen's state class keeps a guard:
//
//   QCoro::Task<> FlowerListState::remove(QString id) {
//       QPointer<FlowerListState> self(this);
//       const NoticeContext notices = NoticeHost::capture();   // taken at the start
//       co_await repository.deleteFlower(id);
//       if (!stillShown(self)) co_return;                      // closed meanwhile
//       reload();
//   }
//
// Work that must finish after the screen closed captures values, never `this`.
//
// Types are names of the `Tamrivel` QML module ("FocusSessionPage"), or of another
// module with its name in front ("Some.Module.Page"). The NavigatorHost item (in the root
// view) shows them; until one is attached, opening anything throws.

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <QCoroTask>

#include <concepts>
#include <coroutine>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

class QQmlComponent;

namespace tamrivel {

enum class PageTransition {
    Standard,  // a short fade and slide
    Rise,      // fades in, slides up from below and grows from 92 % (550 ms in, 450 ms out)
    None,      // no animation
};

// What a yes/no dialog says. Labels left empty get "OK"/"Cancel" in the active language.
struct ConfirmRequest {
    QString title;
    QString message;
    QString confirmLabel;
    QString cancelLabel;
    bool destructive = false;  // the confirming button filled red
};

class NavigationError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Navigator : public QObject {
    Q_OBJECT
    Q_PROPERTY(int depth READ depth NOTIFY depthChanged)
    Q_PROPERTY(QQuickItem* topPage READ topPage NOTIFY topPageChanged)

public:
    enum class Kind { Page, Sheet, Dialog };

    static Navigator& instance();

    // Pushes a page above everything. `pushed`, when given, receives the page's item
    // at once (before the first wait), so the caller can name it later.
    QCoro::Task<std::optional<QVariant>> push(const QString& type, const QVariantMap& properties = {},
                                              PageTransition transition = PageTransition::Standard,
                                              QPointer<QQuickItem>* pushed = nullptr);
    template <typename T>
    QCoro::Task<std::optional<T>> pushFor(QString type, QVariantMap properties = {},
                                          PageTransition transition = PageTransition::Standard) {
        auto result = co_await push(type, properties, transition);
        if (!result || !result->template canConvert<T>()) co_return std::nullopt;
        co_return result->template value<T>();
    }

    // A page with its state (see above). The navigator owns `state` from now on.
    template <std::derived_from<QObject> State>
    QCoro::Task<std::optional<QVariant>> push(const QString& type, State* state,
                                              PageTransition transition = PageTransition::Standard,
                                              QPointer<QQuickItem>* pushed = nullptr) {
        return openWithState(Kind::Page, type, state, transition, pushed);
    }

    // A modal bottom sheet (drag handle, rounded top corners, scrim). Tapping outside it
    // or dragging it down closes it with no result.
    QCoro::Task<std::optional<QVariant>> showSheet(const QString& type, const QVariantMap& properties = {},
                                                   QPointer<QQuickItem>* shown = nullptr);
    template <typename T>
    QCoro::Task<std::optional<T>> showSheetFor(QString type, QVariantMap properties = {}) {
        auto result = co_await showSheet(type, properties);
        if (!result || !result->template canConvert<T>()) co_return std::nullopt;
        co_return result->template value<T>();
    }

    // A sheet with its state (see above). The navigator owns `state` from now on.
    template <std::derived_from<QObject> State>
    QCoro::Task<std::optional<QVariant>> showSheet(const QString& type, State* state,
                                                   QPointer<QQuickItem>* shown = nullptr) {
        return openWithState(Kind::Sheet, type, state, PageTransition::Standard, shown);
    }

    // A dialog of the module (closed with Navigator.close(root, value)); a tap on the
    // scrim or Escape closes it with no result.
    QCoro::Task<std::optional<QVariant>> showDialog(const QString& type, const QVariantMap& properties = {},
                                                    QPointer<QQuickItem>* shown = nullptr);
    // A dialog with its state (see above). The navigator owns `state` from now on.
    template <std::derived_from<QObject> State>
    QCoro::Task<std::optional<QVariant>> showDialog(const QString& type, State* state,
                                                    QPointer<QQuickItem>* shown = nullptr) {
        return openWithState(Kind::Dialog, type, state, PageTransition::Standard, shown);
    }
    // The yes/no dialog: true from its confirming button, false from its cancelling
    // one, none when closed any other way.
    QCoro::Task<std::optional<bool>> confirm(ConfirmRequest request);

    // Closes the page, sheet or dialog that `inside` is or lies in, and everything
    // above it (those with no result). False when it is not open (already closed).
    Q_INVOKABLE bool close(QObject* inside, const QVariant& result);
    Q_INVOKABLE bool close(QObject* inside);
    // Closes everything above the page that `inside` lies in; the page stays.
    Q_INVOKABLE bool popTo(QObject* inside);
    // Puts a new page in place of the one that `inside` lies in (and of everything
    // above it). The old page's caller gets no result; the new page's result goes
    // nowhere. False when the page is not open.
    Q_INVOKABLE bool replace(QObject* inside, const QString& type, const QVariantMap& properties = {});
    bool replace(QObject* inside, const QString& type, const QVariantMap& properties,
                 PageTransition transition);
    // The same with the new page's state (see above), which the navigator owns from now on.
    template <std::derived_from<QObject> State>
    bool replace(QObject* inside, const QString& type, State* state,
                 PageTransition transition = PageTransition::Standard) {
        return replaceWithState(inside, type, state, transition);
    }

    // The open page, sheet or dialog that `inside` is or lies in; null when none.
    Q_INVOKABLE QQuickItem* entryOf(QObject* inside) const;
    // Whether it is still open.
    Q_INVOKABLE bool isOpen(QObject* inside) const { return entryOf(inside) != nullptr; }
    // False once the page, sheet or dialog it lies in has been closed (it may still
    // exist while it animates out); true for anything outside the navigator's entries.
    static bool isShown(const QObject* object);

    int depth() const { return static_cast<int>(m_entries.size()); }
    QQuickItem* topPage() const;
    std::optional<Kind> kindOf(QObject* inside) const;

    // Called by NavigatorHost. Detaching closes everything with no result.
    Q_INVOKABLE void attach(QQuickItem* host);
    Q_INVOKABLE void detach(QQuickItem* host);
    QQuickItem* host() const { return m_host; }

signals:
    void depthChanged();
    void topPageChanged();

protected:
    // Tab and Shift+Tab stay inside the sheet or dialog on top, as they do in a modal.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Outcome {
        bool done = false;
        std::optional<QVariant> value;
        std::coroutine_handle<> waiter;
    };
    struct Awaiter {
        std::shared_ptr<Outcome> outcome;
        bool await_ready() const noexcept { return outcome->done; }
        void await_suspend(std::coroutine_handle<> h) noexcept { outcome->waiter = h; }
        std::optional<QVariant> await_resume() const { return outcome->value; }
    };
    struct Entry {
        Kind kind;
        QPointer<QQuickItem> item;   // what the caller opened
        QPointer<QQuickItem> frame;  // sheet or dialog frame around it (else null)
        PageTransition transition = PageTransition::Standard;
        std::shared_ptr<Outcome> outcome;
        QPointer<QQuickItem> focusBefore;  // gets the keyboard focus back when it closes
        bool focusWasVisible = false;
    };

    Navigator() = default;
    std::shared_ptr<Outcome> open(Kind kind, const QString& type, const QVariantMap& properties,
                                  PageTransition transition, QPointer<QQuickItem>* opened,
                                  std::optional<size_t> replaceAt = std::nullopt, QObject* state = nullptr);
    QCoro::Task<std::optional<QVariant>> openWithState(Kind kind, const QString& type, QObject* state,
                                                       PageTransition transition, QPointer<QQuickItem>* opened);
    bool replaceWithState(QObject* inside, const QString& type, QObject* state, PageTransition transition);
    QQuickItem* create(const QString& type, const QVariantMap& properties);
    std::optional<size_t> indexOf(QObject* inside) const;
    void closeFrom(size_t index, std::optional<QVariant> resultForIndex);
    void finish(Entry& entry, std::optional<QVariant> result);
    void dismissed(QQuickItem* frame);
    void updateVisibility();
    void animateIn(QQuickItem* item, PageTransition transition);
    void animateOutAndDelete(QQuickItem* item, PageTransition transition);
    // After the entries changed: the change signals of depth and topPage.
    void entriesChanged();

    void watchWindow(QQuickWindow* window);
    bool moveFocusInside(QQuickItem* frame, bool forward);

    QPointer<QQuickItem> m_host;
    QPointer<QQuickWindow> m_watchedWindow;
    std::vector<Entry> m_entries;
    QHash<QString, QQmlComponent*> m_components;
    int m_shownDepth = 0;
    QPointer<QQuickItem> m_shownTopPage;
};

// The guard of a screen's coroutines: the object still exists and is still shown.
template <typename T>
bool stillShown(const QPointer<T>& self) {
    return self && Navigator::isShown(self.data());
}

}  // namespace tamrivel
