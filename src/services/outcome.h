#pragma once
#include <QString>

#include <optional>
#include <utility>

// The result of a fallible core operation: the value, or the reason it failed in the user's
// words. One shape for every such operation, so a caller never has to guess which out-parameter
// carries what. Outcome<void> is the form for operations that yield nothing but success.
template <class T>
class [[nodiscard]] Outcome {
public:
    Outcome(T value) : m_value(std::move(value)) {}
    static Outcome Fail(QString reason) { return Outcome(std::move(reason), Failed{}); }

    bool ok() const { return m_value.has_value(); }
    explicit operator bool() const { return ok(); }

    // Only on success (as std::optional, reading a failure's value is a fault).
    T &value() & { return *m_value; }
    const T &value() const & { return *m_value; }
    T &&value() && { return std::move(*m_value); }
    T &operator*() & { return *m_value; }
    const T &operator*() const & { return *m_value; }
    T &&operator*() && { return std::move(*m_value); }
    T *operator->() { return &*m_value; }
    const T *operator->() const { return &*m_value; }

    // Empty on success.
    const QString &reason() const { return m_reason; }

private:
    struct Failed {};
    Outcome(QString reason, Failed) : m_reason(std::move(reason)) {}

    std::optional<T> m_value;
    QString m_reason;
};

template <>
class [[nodiscard]] Outcome<void> {
public:
    Outcome() = default;
    static Outcome Fail(QString reason) { return Outcome(std::move(reason)); }

    bool ok() const { return m_ok; }
    explicit operator bool() const { return m_ok; }
    const QString &reason() const { return m_reason; }

private:
    explicit Outcome(QString reason) : m_ok(false), m_reason(std::move(reason)) {}

    bool m_ok = true;
    QString m_reason;
};
