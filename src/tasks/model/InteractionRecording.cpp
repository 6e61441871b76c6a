/*
 * Runs a cycle of three questions for each dialogue line: the expect string, the send string, and
 * whether to end. Begin sets the counters, Enter uses InteractionStep to decide what an answer is
 * for, and Store moves the counters only after the string was kept, so a refused answer leaves the
 * same question open. Replay goes the other way and rebuilds the text from a stored dialogue.
 */
#include "tasks/model/InteractionRecording.h"

#include <QStringList>

#include <algorithm>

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

// A password shows as the password fields show it: a star per character.
QString ShownSend(const ATCommand &dialogue, int line)
{
    // Decoding comes before counting: "é" is two bytes in the stored string but gets one star.
    const QString send = QString::fromUtf8(dialogue.SendStrings[line]);
    return dialogue.SendIsSecret(line) ? QString(send.size(), QLatin1Char('*')) : send;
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
    // Repeats the prompt one row lower and leaves InteractionStep alone, so the same question
    // stays open. A single blank is not empty, so the wildcard expect string can be entered.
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
        // Anything but the three spellings of yes, even "y", opens another dialogue line. After
        // the first line InteractionStep goes from 3 to 4, which is 1 modulo 3 and asks for an
        // expect string again.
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

QString InteractionRecording::Replay(const ATCommand &dialogue)
{
    QStringList lines{Begin()};
    // The larger count is taken so that a last line holding only one of its two strings is shown
    // too.
    const int count = std::max(dialogue.ExpectCount, dialogue.SendCount);
    for (int line = 0; line < count; ++line) {
        if (line > 0)
            lines << ExpectPrompt(line + 1);
        lines.last() += QString::fromUtf8(dialogue.ExpectStrings[line]);
        lines << SendPrompt(line + 1) + ShownSend(dialogue, line);
        lines << EndQuestion + (line + 1 == count ? QStringLiteral("yes") : QStringLiteral("no"));
    }
    lines << QStringLiteral("Interaction mode is ended.");
    PromptLine = static_cast<int>(lines.size()) - 2;
    DialogueLine = count;
    InteractionEnded = true;
    InteractionStep = 1;
    return lines.join(QLatin1Char('\n'));
}

QString InteractionRecording::AnswerOf(const QString &promptLine)
{
    const qsizetype end = promptLine.indexOf(PromptEnd);
    return end < 0 ? QString() : promptLine.mid(end + PromptEnd.size());
}
