#pragma once

#include "platform/ui/app/TApplication.h"

#include <QPointer>
#include <concepts>
#include <functional>
#include <utility>

// Runs fn as an entry from the event loop: whatever it throws goes to the application-wide
// handler (the silent abort is dropped) and nothing escapes. True when fn completed.
template <class F> bool Guard(QObject* sender, F&& fn) noexcept {
    QPointer<QObject> keep(sender);
    try {
        std::forward<F>(fn)();
        return true;
    } catch (...) {
        TApplication::HandleException(keep.data());
        return false;
    }
}

// A callable that runs fn through the guard; it takes the leading arguments fn accepts, so
// it connects to any signal whose arguments fn can take.
template <class F> class TGuardedCall {
public:
    TGuardedCall(QObject* sender, F fn) : sender_(sender), fn_(std::move(fn)) {}

    template <class... A>
    requires std::invocable<F&, A...>
    void operator()(A&&... args) {
        Guard(sender_.data(), [&] { std::invoke(fn_, std::forward<A>(args)...); });
    }

private:
    QPointer<QObject> sender_;
    F fn_;
};

// Wraps fn for a signal connection or a timer:
//   connect(button, &QAbstractButton::clicked, this, Guarded(this, [this] { ... }));
template <class F> TGuardedCall<F> Guarded(QObject* sender, F fn) {
    return TGuardedCall<F>(sender, std::move(fn));
}
