#pragma once

#include "net/SshHostKey.h"

#include <QByteArray>

class QWidget;

// Shows a host key never seen for `address` with its type and fingerprint and
// asks whether to keep it and go on; true when the user accepts it.
bool AskToAcceptNewHostKey(QWidget *parent, const QByteArray &address, const SshHostKey &key);
