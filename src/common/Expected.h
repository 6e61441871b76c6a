#pragma once

#include <QString>

#include <utility>
#include <variant>

// The result of an operation that can fail: a value, or the reason in words
// that the user or the run log is given. Models std::expected<T, QString>.
template <typename T>
class Expected {
public:
    Expected(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    static Expected failure(QString why) { return Expected(std::in_place_index<1>, std::move(why)); }

    bool has_value() const { return state_.index() == 0; }
    explicit operator bool() const { return has_value(); }

    T &value() & { return std::get<0>(state_); }
    const T &value() const & { return std::get<0>(state_); }
    T &&value() && { return std::get<0>(std::move(state_)); }
    T *operator->() { return &value(); }
    const T *operator->() const { return &value(); }
    T &operator*() & { return value(); }
    const T &operator*() const & { return value(); }

    const QString &error() const { return std::get<1>(state_); }

private:
    template <std::size_t I, typename V>
    Expected(std::in_place_index_t<I> which, V &&held) : state_(which, std::forward<V>(held))
    {
    }

    std::variant<T, QString> state_;
};

// Expected<void>: done, or the reason it was not.
template <>
class Expected<void> {
public:
    Expected() = default;
    static Expected failure(QString why)
    {
        Expected failed;
        failed.failed_ = true;
        failed.why_ = std::move(why);
        return failed;
    }

    bool has_value() const { return !failed_; }
    explicit operator bool() const { return has_value(); }
    const QString &error() const { return why_; }

private:
    bool failed_ = false;
    QString why_;
};
