#pragma once

#include "net/HostKeyDecision.h"

class QWidget;

// Shows the question about a new host key that the decision words (the
// target, the key's type and fingerprint) and asks whether to keep it and go
// on; true when the user accepts it.
bool AskToAcceptNewHostKey(QWidget *parent, const HostKeyDecision &decision);
