/*
 * Holds one dialogue in the making and checks the table's room anew at each request for it. A
 * dialogue begun while a slot was free is therefore kept but out of reach once the table fills,
 * and can be had again when a slot frees.
 */
#include "tasks/model/DialogueDraft.h"

#include "tasks/model/TaskModel.h"

DialogueDraft::DialogueDraft(const TaskModel &tasks) : tasks_(tasks) {}

DialogueDraft::~DialogueDraft() = default;

bool DialogueDraft::RoomForDialogue() const
{
    return editing_ || tasks_.HeldCount() < TaskModel::Capacity;
}

ATCommand *DialogueDraft::NewDialogue()
{
    if (!RoomForDialogue())
        return nullptr;
    beingDefined_ = std::make_unique<ATCommand>();
    return beingDefined_.get();
}

void DialogueDraft::DropDialogue()
{
    beingDefined_.reset();
}

ATCommand *DialogueDraft::DialogueBeingDefined()
{
    return RoomForDialogue() ? beingDefined_.get() : nullptr;
}

bool DialogueDraft::DialogueReady() const
{
    return RoomForDialogue() && beingDefined_ && beingDefined_->SendCount > 0;
}

void DialogueDraft::BeginEdit(int index)
{
    // The edit works on a copy, so EndEdit can drop it without touching the table's dialogue.
    beingDefined_ = std::make_unique<ATCommand>(tasks_.Dialogue(index));
    editing_ = true;
}

void DialogueDraft::EndEdit()
{
    editing_ = false;
    beingDefined_.reset();
}
