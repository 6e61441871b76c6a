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

    const T &value() const { return std::get<0>(state_); }
    const T &operator*() const { return value(); }

    const QString &error() const { return std::get<1>(state_); }

private:
    template <std::size_t I, typename V>
    Expected(std::in_place_index_t<I> which, V &&held) : state_(which, std::forward<V>(held))
    {
    }

    std::variant<T, QString> state_;
};
