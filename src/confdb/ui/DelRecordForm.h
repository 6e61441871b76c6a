#pragma once

#include "confdb/ui/LoadConfForm.h"

// The load-record dialog whose Ok deletes the chosen record, asking first when
// other records share its name; it stays open with its list refilled.
class TDelRecordForm : public TLoadConfForm {
    Q_OBJECT

public:
    explicit TDelRecordForm(RecordWorkspace workspace, QWidget *parent = nullptr);

    // Delete.
    void OkClick() override;
};
