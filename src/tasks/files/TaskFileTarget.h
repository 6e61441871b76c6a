#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>
#include <variant>

// How long a host name of a task may take to resolve.
constexpr std::chrono::seconds TargetLookupLimit{10};

// The address a task's target names, as the task wizard takes it, in the one
// form a task keeps, logs and mails it: dotted. A text that is an address as
// inet_addr reads it, and nothing else, is that address; any other text is
// resolved as a host name to its first IPv4 address. A blank or a control
// character is refused: inet_addr would take "10.0.0.1 x" for 10.0.0.1. The
// address, or why there is none in words. The lookup is given up after
// `limit` (the system's resolver has no limit of its own); a given-up lookup
// finishes on a thread of its own and its answer is dropped.
std::variant<QByteArray, QString> TaskTargetAddress(const QByteArray &target,
                                                    std::chrono::milliseconds limit = TargetLookupLimit);
