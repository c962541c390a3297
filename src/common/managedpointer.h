#ifndef MANAGEDPOINTER_H
#define MANAGEDPOINTER_H

#include "common/diagnostics.h"

// Owns one object for its whole life and is never empty: every access checks
// that, so a missing layer stops the program where it is used, not later.
template<typename T>
class ManagedPointer
{
public:
    explicit ManagedPointer(T *object) : pointee(object) { ASSERT(pointee); }

    ~ManagedPointer()
    {
        ASSERT(pointee);
        delete pointee;
        pointee = nullptr;
    }

    ManagedPointer(const ManagedPointer &) = delete;
    ManagedPointer &operator=(const ManagedPointer &) = delete;

    T *get() const
    {
        ASSERT(pointee);
        return pointee;
    }

    T *operator->() const
    {
        ASSERT(pointee);
        return pointee;
    }

    operator bool() const
    {
        ASSERT(pointee);
        return true;
    }

private:
    T *pointee;
};

#endif // MANAGEDPOINTER_H
