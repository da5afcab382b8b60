#pragma once

// COM for the calling thread as a single-threaded apartment, for as long as the
// object lives. A failed initialisation is not an error for the caller (the thread
// keeps the apartment it has); only a successful one is undone.
class ComApartment {
public:
    ComApartment();
    ~ComApartment();
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

private:
    bool _initialized = false;
};
