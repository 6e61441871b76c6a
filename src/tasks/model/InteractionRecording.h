#pragma once

#include "tasks/model/ATCommand.h"

#include <QString>

// The recording of a dialogue at prompts that end in ":>": what the line
// PromptLine of the interaction field asks for, and what an Enter there stores
// and writes below it. Works on the texts of lines, so the field only moves
// text in and out.
class InteractionRecording {
public:
    // Resets the state to the first prompt and returns the field's two starting
    // lines, joined by a line break.
    QString Begin();

    enum class EnterOutcome {
        LineAdded,     // `line` goes below the prompt line
        Ended,         // `line` goes below the prompt line; no further answer is taken
        DialogueFull,  // nothing stored, nothing added: every expect slot is taken
        NoDialogue,    // nothing stored, nothing added: no dialogue is being defined
    };
    struct EnterStep {
        EnterOutcome outcome;
        QString line;
    };

    // Enter on the prompt line, whose whole text is `promptLine`; an answer is
    // stored in `dialogue`, which is null when there is none to store it in.
    EnterStep Enter(const QString &promptLine, ATCommand *dialogue);

    // The field's text of a recording that stored `dialogue` and was ended,
    // its secret send strings masked; the state says the recording has ended.
    QString Replay(const ATCommand &dialogue);

    // Everything after the first ":>" of a prompt line, as typed.
    static QString AnswerOf(const QString &promptLine);

    int PromptLine = 0;       // line of the field that holds the current prompt
    int InteractionStep = 0;  // modulo 3: 1 expect string, 2 send string, 0 the question to end
    int DialogueLine = 0;     // the dialogue line the prompts name, from 1
    bool InteractionEnded = false;

private:
    // Stores an answer through `append` and moves on to `nextPrompt`.
    EnterStep Store(ATCommand *dialogue, bool (ATCommand::*append)(const QByteArray &), const QString &answer,
                    const QString &nextPrompt);
};
