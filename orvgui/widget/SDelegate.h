#pragma once

#include "orvgui/widget/SWidgetRefBase.h"

#include <concepts>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace Orv {

template <typename Signature> class SDelegate;

// The callback holder of every toolkit event: an optional bound object and an owned, type-erased callable.
// With a bound object the callable receives it as an extra first argument (a member function or any callable
// taking the object first); without one it receives the event arguments alone. Copies clone the callable, so
// a copy is independent of its source. Callers test isEmpty before calling. GUI thread only.
//
// A bound widget is held weakly: once it is destroyed (or deleted) the delegate reads as empty and a call
// does nothing (returning a value-initialised R), so a widget binds its owner's callbacks with
// `Delegate(owner, &Owner::member)` whichever of the two goes first.
template <typename R, typename... Args> class SDelegate<R(Args...)> {
public:
    SDelegate() = default;

    // A free callable: a function (pointer), a lambda or a std::function.
    template <typename F>
    requires(!std::same_as<std::remove_cvref_t<F>, SDelegate> && std::is_invocable_r_v<R, F&, Args...>)
        SDelegate(F&& callable) // NOLINT(google-explicit-constructor): delegates are built from lambdas in place
        : m_callable(std::make_unique<FreeCallable<std::decay_t<F>>>(std::forward<F>(callable))) {}

    // A callable bound to `object`: a member function of T, or anything invocable as (T*, Args...).
    template <typename T, typename F>
    requires std::is_invocable_r_v<R, F&, T*, Args...> SDelegate(T* object, F&& callable)
        : m_object(const_cast<void*>(static_cast<const void*>(object))),
          m_callable(std::make_unique<BoundCallable<T, std::decay_t<F>>>(object, std::forward<F>(callable))) {}

    SDelegate(const SDelegate& other)
        : m_object(other.m_object), m_callable(other.m_callable ? other.m_callable->clone() : nullptr) {}
    SDelegate(SDelegate&& other) noexcept = default;
    SDelegate& operator=(const SDelegate& other) {
        if (this != &other) {
            m_callable.reset();
            m_callable = other.m_callable ? other.m_callable->clone() : nullptr;
            m_object = other.m_object;
        }
        return *this;
    }
    SDelegate& operator=(SDelegate&& other) noexcept = default;
    virtual ~SDelegate() = default;

    // No callable, or one that holds nothing (a null function pointer, an empty std::function).
    bool isEmpty() const { return m_callable == nullptr || m_callable->isEmpty(); }
    // The opposite test: a callable is present and holds something.
    bool isBound() const { return !isEmpty(); }
    void* getObject() const { return m_object; }

    R operator()(Args... args) const {
        if (m_callable->isEmpty()) {
            return R();
        }
        return m_callable->call(m_object, std::forward<Args>(args)...);
    }

private:
    struct Callable {
        virtual ~Callable() = default;
        virtual std::unique_ptr<Callable> clone() const = 0;
        virtual bool isEmpty() const = 0;
        virtual R call(void* object, Args... args) = 0;
    };

    template <typename F> static bool HoldsNothing(const F& function) {
        if constexpr (std::is_pointer_v<F> || std::is_member_pointer_v<F>) {
            return function == nullptr;
        } else if constexpr (requires { static_cast<bool>(function); } && !std::is_class_v<F>) {
            return !static_cast<bool>(function);
        } else if constexpr (requires { function == nullptr; }) {
            return function == nullptr; // std::function
        } else {
            return false;
        }
    }

    template <typename F> struct FreeCallable final : Callable {
        template <typename G> explicit FreeCallable(G&& function) : m_function(std::forward<G>(function)) {}
        std::unique_ptr<Callable> clone() const override { return std::make_unique<FreeCallable>(m_function); }
        bool isEmpty() const override { return HoldsNothing(m_function); }
        R call(void*, Args... args) override { return std::invoke(m_function, std::forward<Args>(args)...); }
        F m_function;
    };

    // Whether T is a widget, whose life the delegate follows. T is complete where a delegate binds it.
    template <typename T> static constexpr bool IsWidget = std::is_convertible_v<T*, const SWidget*>;

    template <typename T, typename F> struct BoundCallable final : Callable {
        template <typename G>
        BoundCallable(T* object, G&& function) : m_function(std::forward<G>(function)), m_owner(OwnerOf(object)) {}
        std::unique_ptr<Callable> clone() const override { return std::make_unique<BoundCallable>(*this); }
        bool isEmpty() const override {
            if (HoldsNothing(m_function)) {
                return true;
            }
            if constexpr (IsWidget<T>) {
                const T* owner = static_cast<const T*>(m_owner.get());
                return owner == nullptr || owner->isDestroyed();
            } else {
                return false;
            }
        }
        R call(void* object, Args... args) override {
            return std::invoke(m_function, static_cast<T*>(object), std::forward<Args>(args)...);
        }
        static SWidget* OwnerOf(T* object) {
            if constexpr (IsWidget<T>) {
                return const_cast<SWidget*>(static_cast<const SWidget*>(object));
            } else {
                return nullptr;
            }
        }
        F m_function;
        SWidgetRefBase m_owner; // the bound widget, null once it is deleted; unused for other objects
    };

    void* m_object = nullptr;
    std::unique_ptr<Callable> m_callable;
};

// The one rule for firing a delegate that may destroy its owner or replace itself while it runs: nothing
// when it is empty (or absent, for delegates kept behind a pointer), else a call through a copy, so the
// callable never runs from storage the call itself freed. A widget destroyed by the callee is deleted at the
// end of the frame, so the caller may still read its own fields afterwards, but must not act on a window
// the callee closed.
template <typename R, typename... Args, typename... Passed>
void FireDelegate(const SDelegate<R(Args...)>& delegate, Passed&&... args) {
    if (delegate.isEmpty()) {
        return;
    }
    const SDelegate<R(Args...)> copy = delegate;
    copy(std::forward<Passed>(args)...);
}

template <typename R, typename... Args, typename... Passed>
void FireDelegate(const SDelegate<R(Args...)>* delegate, Passed&&... args) {
    if (delegate != nullptr) {
        FireDelegate(*delegate, std::forward<Passed>(args)...);
    }
}

} // namespace Orv
