#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>
#include <variant>

// How long a host name of a task may take to resolve.
constexpr std::chrono::seconds TargetLookupLimit{10};

// The address a task's target names, as the task wizard takes it: a text the
// system's inet_addr accepts stays exactly as written; any other text is
// resolved as a host name to its first IPv4 address, in dotted form. The
// address, or why there is none in words. The lookup is given up after
// `limit` (the system's resolver has no limit of its own); a given-up lookup
// finishes on a thread of its own and its answer is dropped.
std::variant<QByteArray, QString> TaskTargetAddress(const QByteArray &target,
                                                    std::chrono::milliseconds limit = TargetLookupLimit);
