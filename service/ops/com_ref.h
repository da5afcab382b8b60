/*
 * Calls Release once on the held pointer when it is reset, refilled through put or destroyed;
 * copying is deleted so no pointer is released twice.
 */
#pragma once

// Owns one COM interface reference and releases it.
template <typename T>
class ComRef {
public:
    ComRef() = default;
    explicit ComRef(T* ptr) : m_ptr(ptr) {}
    ~ComRef() { reset(); }
    ComRef(const ComRef&) = delete;
    ComRef& operator=(const ComRef&) = delete;

    // Releasing first means the returned slot starts null and a reused holder drops its old
    // reference.
    T** put()
    {
        reset();
        return &m_ptr;
    }
    T* get() const { return m_ptr; }
    T* operator->() const { return m_ptr; }
    T* release()
    {
        T* ptr = m_ptr;
        m_ptr = nullptr;
        return ptr;
    }
    void reset()
    {
        if (m_ptr != nullptr) {
            m_ptr->Release();
            m_ptr = nullptr;
        }
    }

private:
    T* m_ptr = nullptr;
};
