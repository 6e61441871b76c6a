#include "tasks/model/InteractionRecording.h"

namespace {

const QString PromptEnd = QStringLiteral(":>");

QString ExpectPrompt(int dialogueLine)
{
    return QStringLiteral("Expect string of line %1 :>").arg(dialogueLine);
}

QString SendPrompt(int dialogueLine)
{
    return QStringLiteral("Send string of line %1 :>").arg(dialogueLine);
}

const QString EndQuestion = QStringLiteral("Is interaction mode ended? yes or no :>");

bool IsYes(const QString &answer)
{
    return answer == QLatin1String("yes") || answer == QLatin1String("Yes") || answer == QLatin1String("YES");
}

}  // namespace

QString InteractionRecording::Begin()
{
    PromptLine = 1;
    InteractionStep = 1;
    DialogueLine = 1;
    InteractionEnded = false;
    return QStringLiteral("Interaction mode begins. Please follow the prompts to input commands.\n") +
           ExpectPrompt(DialogueLine);
}

InteractionRecording::EnterStep InteractionRecording::Enter(const QString &promptLine, ATCommand *dialogue)
{
    const QString answer = AnswerOf(promptLine);
    if (answer.isEmpty()) {
        ++PromptLine;
        return {EnterOutcome::LineAdded, promptLine};
    }
    switch (InteractionStep % 3) {
    case 1:
        return Store(dialogue, &ATCommand::AppendExpectString, answer, SendPrompt(DialogueLine));
    case 2:
        return Store(dialogue, &ATCommand::AppendSendString, answer, EndQuestion);
    default:
        if (IsYes(answer)) {
            InteractionEnded = true;
            InteractionStep = 1;
            return {EnterOutcome::Ended, QStringLiteral("Interaction mode is ended.")};
        }
        ++DialogueLine;
        ++PromptLine;
        ++InteractionStep;
        return {EnterOutcome::LineAdded, ExpectPrompt(DialogueLine)};
    }
}

InteractionRecording::EnterStep InteractionRecording::Store(ATCommand *dialogue,
                                                           bool (ATCommand::*append)(const QByteArray &),
                                                           const QString &answer, const QString &nextPrompt)
{
    if (!dialogue)
        return {EnterOutcome::NoDialogue, {}};
    if (!(dialogue->*append)(answer.toUtf8()))
        return {EnterOutcome::DialogueFull, {}};
    ++PromptLine;
    ++InteractionStep;
    return {EnterOutcome::LineAdded, nextPrompt};
}

QString InteractionRecording::AnswerOf(const QString &promptLine)
{
    const qsizetype end = promptLine.indexOf(PromptEnd);
    return end < 0 ? QString() : promptLine.mid(end + PromptEnd.size());
}
