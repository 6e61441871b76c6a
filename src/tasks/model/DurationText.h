#pragma once

#include <QString>

#include <chrono>

// A run's bound in words for the run log: "10 min", "30 s", "250 ms".
QString DurationText(std::chrono::milliseconds duration);
