#include "uikit/Messages.h"

#include <QApplication>
#include <QMessageBox>

namespace {

MessageSink &Sink()
{
    static MessageSink sink;
    return sink;
}

void Show(MessageKind kind, const QString &text)
{
    if (Sink()) {
        Sink()(kind, text);
        return;
    }
    QMessageBox box(kind == MessageKind::Error ? QMessageBox::Critical : QMessageBox::NoIcon,
                    QApplication::applicationDisplayName(), text, QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

} // namespace

void ShowMessage(const QString &text)
{
    Show(MessageKind::Plain, text);
}

void ShowErrorMessage(const QString &text)
{
    Show(MessageKind::Error, text);
}

void SetMessageSink(MessageSink sink)
{
    Sink() = std::move(sink);
}
