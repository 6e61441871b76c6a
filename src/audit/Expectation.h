#pragma once

#include <QString>

#include <cstdint>

// What the audit expects of a rule's match count.
struct Expectation {
    enum class Kind { Present, Absent, Equal, AtLeast, AtMost };

    Kind kind = Kind::Present;
    int32_t count = 0;  // the N of "= N", ">= N" and "<= N"

    bool metBy(int32_t matches) const;
    // As written after "EXPECT": "PRESENT", "ABSENT", "= 2", ">= 1", "<= 4".
    QString text() const;

    bool operator==(const Expectation &) const = default;
};
