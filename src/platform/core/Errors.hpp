#pragma once
// The runtime's error kinds. Helpers that "raise an error" throw one of these.

#include <stdexcept>
#include <string>

namespace platform {

class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A value of the wrong kind for an operation.
class TypeError : public Error {
public:
    using Error::Error;
};

// A property that does not exist or cannot be written.
class ReferenceError : public Error {
public:
    using Error::Error;
};

// An index or count outside what the operation accepts.
class RangeError : public Error {
public:
    using Error::Error;
};

// Arguments that do not fit the call.
class ArgumentError : public Error {
public:
    using Error::Error;
};

}  // namespace platform
