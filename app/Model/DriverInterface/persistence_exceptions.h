#pragma once

#include <stdexcept>
#include <string>

// General failure of a settings or file operation; the specific kinds derive from it,
// so a caller that catches the general kind catches them all.
class GeneralException : public std::runtime_error {
public:
    explicit GeneralException(const std::string& message) : std::runtime_error(message) {}
    virtual std::string toString() const { return "Exception: " + std::string(what()); }
};

// The key exists but the named value does not.
class KeyNotFound : public GeneralException {
public:
    using GeneralException::GeneralException;
    std::string toString() const override { return "KeyNotFound: " + std::string(what()); }
};

// The key does not exist.
class PathNotFound : public GeneralException {
public:
    using GeneralException::GeneralException;
    std::string toString() const override { return "PathNotFound: " + std::string(what()); }
};

// The key may not be opened with the access asked for.
class AccessDenied : public GeneralException {
public:
    using GeneralException::GeneralException;
    std::string toString() const override { return "AccessDenied: " + std::string(what()); }
};
