#pragma once

#include <QDialog>

#include <functional>

// Shows a dialog modally and returns its result. Every modal showing goes
// through here, so tests can answer a dialog instead of a person.
int ExecModal(QDialog &dialog);

using ModalHandler = std::function<int(QDialog &)>;
// Replaces QDialog::exec; an empty handler restores it.
void SetModalHandler(ModalHandler handler);
