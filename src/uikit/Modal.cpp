/*
 * Runs a dialog through the handler when one is set, and through its own exec otherwise.
 */
#include "uikit/Modal.h"

namespace {

ModalHandler &Handler()
{
    static ModalHandler handler;
    return handler;
}

} // namespace

int ExecModal(QDialog &dialog)
{
    if (Handler())
        return Handler()(dialog);
    return dialog.exec();
}

void SetModalHandler(ModalHandler handler)
{
    Handler() = std::move(handler);
}
