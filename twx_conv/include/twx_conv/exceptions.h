#pragma once

#include <stdexcept>
#include <string>

// Converter exceptions. The text form of each is its message alone.
class BaseException : public std::runtime_error {
public:
    explicit BaseException(const std::string& message = {}) : std::runtime_error(message) {}
    std::string toString() const { return what(); }
};

// A whole file, or the library start, was rejected. The message names the cause and, for a
// file, the entry where it was found.
class Twx2Exception : public BaseException {
public:
    using BaseException::BaseException;
};

class LibraryException : public BaseException {
public:
    using BaseException::BaseException;
};

class LibraryInitializeException : public LibraryException {
public:
    using LibraryException::LibraryException;
};

class LibraryProcessException : public LibraryException {
public:
    using LibraryException::LibraryException;
};

class SvgException : public BaseException {
public:
    using BaseException::BaseException;
};

class SvgParseException : public SvgException {
public:
    using SvgException::SvgException;
};

class SvgTransformParseException : public SvgParseException {
public:
    using SvgParseException::SvgParseException;
};

// Content that the slide building cannot turn into a presentation (a missing picture, an
// element or transform kind without an object kind). The converter reports it as Twx2Exception.
class UnsupportedContentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A page that is no well-formed XML; the converter refuses its file with it.
class XmlParseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The converter went while this work of it was in flight; the work ended unfinished. Not a
// converter exception: it reaches only work that its owner started and did not wait for.
class ConverterClosedError : public std::runtime_error {
public:
    ConverterClosedError() : std::runtime_error("The converter was closed.") {}
};
