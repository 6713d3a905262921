#pragma once
// A variable holds a value for the life of the object and gets its earlier value back on every way
// out of the scope, a throw included: for flags that a run sets and must not leave behind.
#include <utility>

template <class T> class CScopedValue {
public:
    CScopedValue(T& variable, T value)
        : m_variable(variable), m_previous(std::exchange(variable, std::move(value))) {}
    ~CScopedValue() { m_variable = std::move(m_previous); }
    CScopedValue(const CScopedValue&) = delete;
    CScopedValue& operator=(const CScopedValue&) = delete;

private:
    T& m_variable;
    T m_previous;
};
