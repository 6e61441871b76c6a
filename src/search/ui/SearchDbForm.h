#pragma once

#include "confdb/ui/RecordWorkspace.h"
#include "confdb/ui/SelectDbForm.h"
#include "search/SearchDatabases.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;

// Searches a keyword in every record of the chosen databases, on a worker of
// its own; the results window opens when the search has ended. The keyword and
// the case rule stay from one use to the next.
class TSearchDbForm : public TSelectDbForm {
    Q_OBJECT

public:
    explicit TSearchDbForm(RecordWorkspace workspace, QWidget *parent = nullptr);

    // The chosen databases in list order, the keyword exactly as typed, the case rule.
    SearchRequest Request() const;

    // Starts the search and closes the dialog: the user goes on working meanwhile.
    void OkClick() override;

private:
    const RecordWorkspace workspace_;
    QGroupBox *KeywordGrp;
    QLineEdit *DefKW;
    QCheckBox *CaseSensitive;
};
