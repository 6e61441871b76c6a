#pragma once

#include <stdexcept>
#include <string>

// A failed network operation; its message is the system's description
// ("Connection refused"), which the application's error display shows.
class NetworkError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The system's description of an errno value.
std::string SystemErrorText(int error);
