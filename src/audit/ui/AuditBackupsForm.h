#pragma once

#include "audit/FleetAudit.h"
#include "confdb/RecordOperations.h"

#include <QDialog>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class AuditMatrix;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTimer;

// A record of the matrix to show in the workspace, with the template that
// audited it and the rule of the cell chosen.
struct AuditedCell {
    StoredRecord record;
    QString templatePath;
    QString templateName;
    QString rule;  // empty when a column without a rule was chosen
};
using OpenAuditedCell = std::function<void(const AuditedCell &)>;

// Audits the chosen databases of the folder with a template on a thread of
// its own, then shows the matrix; a double click on a cell hands its record
// to the workspace, and the result can be exported as CSV or HTML.
class TAuditBackupsForm : public QDialog {
    Q_OBJECT

public:
    TAuditBackupsForm(const QString &programFolder, OpenAuditedCell openCell, QWidget *parent = nullptr);
    ~TAuditBackupsForm() override;

    // Lists the folder's databases anew (unless an audit runs) and shows the window.
    void ShowWindow();
    void RefillDatabases();

    // Reads the template and starts the audit; tells the user why when it cannot.
    void RunClick();
    // Stops a running audit after the records being read; otherwise closes the window.
    void CancelClick();
    // Reads the cell's record and hands it on; tells the user why when it cannot be read.
    void OpenCell(int row, int column);
    void ExportClick();

    bool running() const { return static_cast<bool>(cancel_); }
    const std::optional<AuditResult> &result() const { return result_; }

protected:
    void reject() override;

private:
    QString templatePath() const;
    void showResult(AuditResult result, const QString &templatePath);
    void setRunning(bool running);
    void showProgress();

    // Written by the audit's workers, read by the window's timer: no call reaches a window from them.
    struct RunProgress {
        std::atomic<int> done{0};
        std::atomic<int> total{0};
    };

    const QString programFolder_;
    OpenAuditedCell openCell_;
    std::shared_ptr<std::atomic<bool>> cancel_;  // set while an audit runs
    std::shared_ptr<RunProgress> progress_;
    QTimer *progressTimer_;
    std::optional<AuditResult> result_;
    QString resultTemplatePath_;  // the template that made result_

    QListWidget *Databases;
    QRadioButton *DefaultTemplate;
    QRadioButton *TemplateFile;
    QLineEdit *TemplatePath;
    QPushButton *Browse;
    QCheckBox *AllRecords;
    QProgressBar *Progress;
    QLabel *Summary;
    AuditMatrix *Matrix;
    QPushButton *Run;
    QPushButton *Export;
    QPushButton *Cancel;
};
