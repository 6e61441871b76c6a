#include "net/NetworkError.h"

#include <string.h>

std::string SystemErrorText(int error)
{
    // strerror itself may share one buffer between threads.
    char buffer[256];
    return strerror_r(error, buffer, sizeof buffer);
}
