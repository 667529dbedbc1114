#pragma once

#include <functional>

// A control made the first time it is used. The file dialogs cost more to
// make and to destroy (their file system model and its threads) than the
// rest of the window together, and a run of the station, like most tests of
// the window, may never open one.
template <typename T> class Deferred
{
public:
    Deferred() = default;
    explicit Deferred(std::function<T *()> make) : m_make(std::move(make)) {}

    T *get() const
    {
        if (!m_object && m_make)
            m_object = m_make();
        return m_object;
    }
    T *operator->() const { return get(); }
    operator T *() const { return get(); }
    // Whether it has been made; looking does not make it.
    bool isMade() const { return m_object != nullptr; }

private:
    std::function<T *()> m_make;
    mutable T *m_object = nullptr; // a child of the window, which deletes it
};
