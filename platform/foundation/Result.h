#pragma once
#include <optional>
#include <string>
#include <utility>
#include <variant>

// What went wrong, in words a log line or an alert can carry. The domain names who defined the code (the
// platform's frameworks have their own, as "AVFoundationErrorDomain"; a subsystem may name its own); empty when
// the code stands alone.
struct Error {
    std::string message;
    int code = 0;
    std::string domain = {};
};

// The outcome of a call that can fail: a value, or an error that says why.
template<typename T>
class [[nodiscard]] Result {
public:
    Result(T value) : m_state(std::move(value)) {}
    Result(Error error) : m_state(std::move(error)) {}

    bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<0>(m_state); }
    const T& value() const& { return std::get<0>(m_state); }
    T&& value() && { return std::get<0>(std::move(m_state)); }
    T valueOr(T fallback) const { return ok() ? value() : std::move(fallback); }

    const Error& error() const { return std::get<1>(m_state); }

    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }

private:
    std::variant<T, Error> m_state;
};

template<>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error error) : m_error(std::move(error)) {}

    bool ok() const { return !m_error.has_value(); }
    explicit operator bool() const { return ok(); }
    const Error& error() const { return *m_error; }

private:
    std::optional<Error> m_error;
};

inline Error makeError(std::string message, int code = 0, std::string domain = {})
{
    return Error{std::move(message), code, std::move(domain)};
}
