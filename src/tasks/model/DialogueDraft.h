#pragma once

#include "tasks/model/ATCommand.h"

#include <memory>

class TaskModel;

// The dialogue the wizard is recording for the task it defines, and whether
// that task is a confirmed one being edited. A new task needs a free slot, so
// in a full table the dialogue calls refuse (null, false) unless a task is
// being edited. Confirming the task copies the dialogue into the table; the
// draft is dropped by its owner once the task is confirmed.
class DialogueDraft {
public:
    // `tasks` says how full the table is; it outlives the draft.
    explicit DialogueDraft(const TaskModel &tasks);
    ~DialogueDraft();

    // Frees the dialogue being defined and puts an empty one in its place,
    // which it returns; null, changing nothing, when the table is full and no
    // task is being edited.
    ATCommand *NewDialogue();
    // Frees the dialogue being defined and leaves its place empty.
    void DropDialogue();
    // Null when there is none.
    ATCommand *DialogueBeingDefined();
    // Whether the dialogue being defined exists and holds a send string.
    bool DialogueReady() const;

    // The task at `index` of the table is being edited: the dialogue being
    // defined becomes a copy of its dialogue, and the dialogue calls work in a
    // full table too.
    void BeginEdit(int index);
    // Back to defining new tasks; the dialogue being defined goes.
    void EndEdit();

private:
    bool RoomForDialogue() const;

    const TaskModel &tasks_;
    std::unique_ptr<ATCommand> beingDefined_;
    bool editing_ = false;
};
