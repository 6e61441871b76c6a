#pragma once

#include <QString>

#include <optional>

// Stored configurations hold a network's secrets (enable secrets, SNMP
// communities, keys), so what the program makes is its owner's alone,
// whatever the umask: folders 0700, files 0600.

// Makes the folder private; true when it was made or is there already.
bool MakePrivateFolder(const QString &path);

// One line naming the folder ConfDB, its databases, known_hosts and
// TaskRuns.log in `programFolder` that others than their owner may read or
// change, with how to mend them; nothing when there are none. An older
// install made them so: they are left as they are.
std::optional<QString> LooseAccessWarning(const QString &programFolder);
