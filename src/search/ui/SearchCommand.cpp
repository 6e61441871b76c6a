/*
 * Reopens the same form at each trigger; the form is also the connection's context object, so
 * destroying it ends the connection.
 */
#include "search/ui/SearchCommand.h"

#include "search/ui/SearchDbForm.h"
#include "workspace/MainFrm.h"

#include <QAction>

void ConnectSearchCommand(TMainForm &mainForm, TSearchDbForm &searchDbForm)
{
    QObject::connect(mainForm.SearchDB, &QAction::triggered, &searchDbForm, [&searchDbForm] {
        searchDbForm.ShowModal();
    });
    mainForm.SearchDB->setEnabled(true);
}
