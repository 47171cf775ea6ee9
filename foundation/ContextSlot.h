#pragma once

#include <QtGlobal>

#include <utility>

// The place of one program-wide state object, which the application context installs (a context
// guard, in the program and in every test). Reaching the object with nothing installed is a
// programming error: it stops the program with the object's name rather than going on with a
// hidden state of its own.
template <typename T>
class ContextSlot {
public:
    explicit constexpr ContextSlot(const char *name) : m_name(name) {}

    [[nodiscard]] T &get() const
    {
        if (m_installed == nullptr)
            qFatal("%s used with no application context installed", m_name);
        return *m_installed;
    }
    // Installs object (nullptr: none) and returns the one installed before.
    T *install(T *object) { return std::exchange(m_installed, object); }

private:
    const char *m_name;
    T *m_installed = nullptr;
};
