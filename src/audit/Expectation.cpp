/*
 * Tests a rule's match count against its expectation and writes the expectation in template
 * notation; a new kind needs a case in both switches.
 */
#include "audit/Expectation.h"

bool Expectation::metBy(int32_t matches) const
{
    switch (kind) {
    case Kind::Present:
        return matches > 0;
    case Kind::Absent:
        return matches == 0;
    case Kind::Equal:
        return matches == count;
    case Kind::AtLeast:
        return matches >= count;
    case Kind::AtMost:
        return matches <= count;
    }
    // Reached only by a kind outside the enum, which then counts as not met.
    return false;
}

QString Expectation::text() const
{
    switch (kind) {
    case Kind::Present:
        return QStringLiteral("PRESENT");
    case Kind::Absent:
        return QStringLiteral("ABSENT");
    case Kind::Equal:
        return QStringLiteral("= %1").arg(count);
    case Kind::AtLeast:
        return QStringLiteral(">= %1").arg(count);
    case Kind::AtMost:
        return QStringLiteral("<= %1").arg(count);
    }
    return {};
}
