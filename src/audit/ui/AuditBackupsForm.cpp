/*
 * Lets the user choose databases and a template, runs the audit off the GUI thread and shows,
 * opens or exports its result. RunClick checks the choices, creates a cancel flag and a progress
 * state, and hands copies of all inputs to the thread; a timer polls the progress, and showResult
 * or the failure handler ends the run. The flag's existence is what running() reports, so both
 * endings must reset it before they call setRunning(false). The last result stays available until
 * another audit delivers a new one.
 */
#include "audit/ui/AuditBackupsForm.h"

#include "analysis/ScriptTemplate.h"
#include "audit/AuditReport.h"
#include "audit/ui/AuditMatrix.h"
#include "changes/ui/CompareMessages.h"
#include "changes/ui/CompareRecordsForm.h"
#include "common/OffGuiThread.h"
#include "confdb/RecordSummaries.h"
#include "uikit/Choosers.h"
#include "uikit/DialogPlacement.h"
#include "uikit/Messages.h"
#include "uikit/NamedWidget.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString TemplateFilter = QStringLiteral("Text File (*.txt);;All Files (*)");
const QString ExportFilter = QStringLiteral("CSV File (*.csv);;HTML Report (*.html *.htm)");

QString SummaryText(const AuditResult &result)
{
    return QStringLiteral("Records audited: %1; with an expectation not met: %2; unreadable: %3.%4")
        .arg(result.records.size())
        .arg(result.unmetCount())
        .arg(result.failedCount())
        .arg(result.cancelled ? QStringLiteral(" The audit was cancelled before its end.") : QString());
}

bool IsHtmlPath(const QString &path)
{
    // Any other suffix, or none, is exported as CSV; "Report.HTM" counts as HTML.
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String("html") || suffix == QLatin1String("htm");
}

} // namespace

TAuditBackupsForm::TAuditBackupsForm(const QString &programFolder, OpenAuditedCell openCell, QWidget *parent)
    : QDialog(parent),
      programFolder_(programFolder),
      openCell_(std::move(openCell)),
      progressTimer_(new QTimer(this)),
      Databases(NamedWidget<QListWidget>("Databases")),
      DefaultTemplate(NamedWidget<QRadioButton>("DefaultTemplate", QStringLiteral("&Default template"))),
      TemplateFile(NamedWidget<QRadioButton>("TemplateFile", QStringLiteral("Template &file:"))),
      TemplatePath(NamedWidget<QLineEdit>("TemplatePath")),
      Browse(NamedWidget<QPushButton>("Browse", QStringLiteral("&Browse…"))),
      AllRecords(NamedWidget<QCheckBox>("AllRecords", QStringLiteral("A&ll records"))),
      Progress(NamedWidget<QProgressBar>("Progress")),
      Summary(NamedWidget<QLabel>("Summary")),
      Matrix(new AuditMatrix),
      Run(NamedWidget<QPushButton>("Run", QStringLiteral("&Run"))),
      Export(NamedWidget<QPushButton>("Export", QStringLiteral("&Export…"))),
      Cancel(NamedWidget<QPushButton>("Cancel", QStringLiteral("&Cancel")))
{
    setWindowTitle(QStringLiteral("Audit Backups"));
    resize(900, 600);

    DefaultTemplate->setChecked(true);
    AllRecords->setToolTip(QStringLiteral("Audit every record of each database, not only the latest"));
    Progress->setValue(0);
    Export->setEnabled(false);
    Run->setDefault(true);
    // An auto-default button becomes the default one when it gets the focus; Cancel is kept from
    // taking Enter over that way.
    Cancel->setAutoDefault(false);

    auto *choices = new QGridLayout;
    choices->addWidget(new QLabel(QStringLiteral("Databases to audit:")), 0, 0);
    // The list spans the four rows beside the template choices, so it sits in the left column
    // without pushing them apart.
    choices->addWidget(Databases, 1, 0, 4, 1);
    choices->addWidget(new QLabel(QStringLiteral("Template:")), 0, 1, 1, 3);
    choices->addWidget(DefaultTemplate, 1, 1, 1, 3);
    choices->addWidget(TemplateFile, 2, 1);
    choices->addWidget(TemplatePath, 2, 2);
    choices->addWidget(Browse, 2, 3);
    choices->addWidget(AllRecords, 3, 1, 1, 3);
    choices->setColumnStretch(0, 1);
    choices->setColumnStretch(2, 1);
    Databases->setMaximumHeight(120);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(Progress, 1);
    buttons->addWidget(Run);
    buttons->addWidget(Export);
    buttons->addWidget(Cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(choices);
    layout->addLayout(buttons);
    layout->addWidget(Summary);
    layout->addWidget(Matrix, 1);

    connect(Browse, &QPushButton::clicked, this, [this] {
        const QString path = ActiveChoosers().openFileName(this, QStringLiteral("Open Template"), TemplateFilter);
        if (path.isEmpty())
            return;
        // setText() does not emit textEdited, so the handler below does not run and the radio
        // button has to be checked here as well.
        TemplatePath->setText(path);
        TemplateFile->setChecked(true);
    });
    // Typing a path selects the file option, since templatePath() ignores the field while the
    // default template is checked.
    connect(TemplatePath, &QLineEdit::textEdited, this, [this] { TemplateFile->setChecked(true); });
    connect(Run, &QPushButton::clicked, this, &TAuditBackupsForm::RunClick);
    connect(Export, &QPushButton::clicked, this, &TAuditBackupsForm::ExportClick);
    connect(Cancel, &QPushButton::clicked, this, &TAuditBackupsForm::CancelClick);
    connect(Matrix, &QTableWidget::cellDoubleClicked, this, &TAuditBackupsForm::OpenCell);
    // Only the interval is set here; the timer runs from RunClick until the audit ends, and
    // showProgress relies on the state made there.
    progressTimer_->setInterval(100);
    connect(progressTimer_, &QTimer::timeout, this, &TAuditBackupsForm::showProgress);
}

TAuditBackupsForm::~TAuditBackupsForm()
{
    // The thread's result is dropped with the window; the flag stops its work soon.
    if (cancel_)
        cancel_->store(true);
}

void TAuditBackupsForm::ShowWindow()
{
    // During an audit the list keeps showing the databases and checks it was started with.
    if (!running())
        RefillDatabases();
    // Centred only when it was hidden, so a window the user has moved stays where it is when
    // raised again.
    if (!isVisible())
        CentreOnDesktop(*this);
    show();
    raise();
    activateWindow();
}

void TAuditBackupsForm::RefillDatabases()
{
    // The list is rebuilt with every database checked, so earlier choices are lost.
    Databases->clear();
    for (const QString &database : ComparableDatabases(programFolder_)) {
        auto *item = new QListWidgetItem(database, Databases);
        // Without the selectable flag a row carries its check mark only, which is all RunClick
        // reads.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }
}

QString TAuditBackupsForm::templatePath() const
{
    return DefaultTemplate->isChecked() ? DefaultScriptPath(programFolder_) : TemplatePath->text().trimmed();
}

void TAuditBackupsForm::RunClick()
{
    if (running())
        return;
    AuditRequest request;
    request.programFolder = programFolder_;
    request.allRecords = AllRecords->isChecked();
    for (int row = 0; row < Databases->count(); ++row) {
        if (Databases->item(row)->checkState() == Qt::Checked)
            request.databases << Databases->item(row)->text();
    }
    // An empty list would mean every database to RunAudit, the opposite of what the user left
    // checked.
    if (request.databases.isEmpty()) {
        ShowMessage(QStringLiteral("Check at least one database to audit."));
        return;
    }
    const QString path = templatePath();
    if (path.isEmpty()) {
        ShowMessage(QStringLiteral("Choose a template file, or the default template."));
        return;
    }
    // The template is read before any state changes, so a malformed one leaves the form and the
    // previous result as they were.
    AuditTemplate audited;
    try {
        audited = ReadAuditTemplateFile(path);
    } catch (const std::exception &error) {
        ShowErrorMessage(QString::fromUtf8(error.what()));
        return;
    }

    // The flag comes first, since from here on running() is true and a second RunClick is turned
    // away.
    cancel_ = std::make_shared<std::atomic<bool>>(false);
    setRunning(true);
    Progress->setRange(0, 0);  // busy until the records are counted
    Summary->setText(QStringLiteral("Auditing…"));
    // Each run gets its own state, shared with the callback, so the workers can go on writing to
    // it after the window is gone.
    progress_ = std::make_shared<RunProgress>();
    // The callback captures the shared state and not the form, as it runs on the worker threads.
    const AuditProgress progress = [state = progress_](int done, int total) {
        state->total = total;
        state->done = done;
    };
    progressTimer_->start();
    // The task takes copies of the request and template and a share of the flag; that share keeps
    // the raw pointer given to RunAudit valid even if the form is destroyed first.
    RunOffGuiThread(
        this,
        [request, audited, progress, cancel = cancel_] { return RunAudit(request, audited, progress, cancel.get()); },
        [this, path](AuditResult result) { showResult(std::move(result), path); },
        [this](const QString &failure) {
            // The previous result_, if there is one, is kept, so setRunning(false) enables Export
            // again for it.
            progressTimer_->stop();
            cancel_.reset();
            setRunning(false);
            Summary->setText(QString());
            ShowErrorMessage(failure);
        });
}

void TAuditBackupsForm::showProgress()
{
    // Zero means that no record has been finished yet, so the bar stays in its busy state, the
    // range 0 to 0 set by RunClick.
    const int total = progress_->total;
    if (total == 0)
        return;
    Progress->setRange(0, total);
    Progress->setValue(progress_->done);
}

void TAuditBackupsForm::showResult(AuditResult result, const QString &templatePath)
{
    progressTimer_->stop();
    cancel_.reset();
    setRunning(false);
    // A range of 0 to 1 shows a full bar for a complete audit and an empty one for a cancelled
    // audit, also when there were no records.
    Progress->setRange(0, 1);
    Progress->setValue(result.cancelled ? 0 : 1);
    Summary->setText(SummaryText(result));
    // The matrix copies what it shows, so it must be filled before the result is moved away on the
    // next line.
    Matrix->showResult(result);
    result_ = std::move(result);
    // The path is the one used at the start of the run, not what the fields say now, so OpenCell
    // names the template that really made these counts.
    resultTemplatePath_ = templatePath;
    // setRunning(false) ran before result_ was set, so after a first audit it left Export
    // disabled.
    Export->setEnabled(true);
}

void TAuditBackupsForm::setRunning(bool running)
{
    for (QWidget *control : std::initializer_list<QWidget *>{Databases, DefaultTemplate, TemplateFile, TemplatePath,
                                                             Browse, AllRecords, Run, Export})
        control->setEnabled(!running);
    // Overrides the loop for Export, which also needs a result to write.
    Export->setEnabled(!running && result_.has_value());
    // Cancel closes the window when idle and stops the audit when running, so it is enabled in
    // both states; this also undoes the disabling by CancelClick.
    Cancel->setEnabled(true);
}

void TAuditBackupsForm::CancelClick()
{
    if (!running()) {
        reject();
        return;
    }
    cancel_->store(true);
    Cancel->setEnabled(false);  // until the workers have stopped
}

void TAuditBackupsForm::reject()
{
    // Closing during an audit only asks it to stop. cancel_ stays set until the thread reports
    // back, so running() remains true and a new audit cannot start before then.
    if (cancel_)
        cancel_->store(true);
    QDialog::reject();
}

void TAuditBackupsForm::OpenCell(int row, int column)
{
    // The row is checked here because recordAt() throws when it is out of range.
    if (!result_ || row < 0 || row >= Matrix->rowCount())
        return;
    const AuditedRecord &audited = Matrix->recordAt(row);
    if (audited.failed()) {
        ShowMessage(QStringLiteral("%1: %2").arg(audited.database, audited.failure));
        return;
    }
    // The audit keeps no texts, so the record is read again by its id; it may have been deleted
    // since, which is reported instead of opened.
    const LoadResult loaded = LoadConfigRecordById(programFolder_, audited.database, audited.id);
    if (const std::optional<QString> message =
            RecordReadMessage(loaded, audited.database, QString::fromUtf8(audited.name))) {
        ShowMessage(*message);
        return;
    }
    if (openCell_)
        openCell_(AuditedCell{*loaded.record, resultTemplatePath_, result_->audited.name,
                              Matrix->ruleAt(column).value_or(QString())});
}

void TAuditBackupsForm::ExportClick()
{
    if (!result_)
        return;
    const QString path = ActiveChoosers().saveFileName(this, QStringLiteral("Export Audit"), ExportFilter);
    if (path.isEmpty())
        return;
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failed
    // export leaves an existing report untouched.
    QSaveFile file(path);
    const QByteArray bytes = IsHtmlPath(path) ? AuditHtml(*result_) : AuditCsv(*result_);
    // A short write counts as a failure, and it stops the chain before commit().
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        ShowMessage(QStringLiteral("The report could not be written to %1: %2").arg(path, file.errorString()));
}
