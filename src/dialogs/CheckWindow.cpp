/*
 * Builds the check window's widgets and fills them in a fixed cycle. ShowChecking clears both
 * pages and shows the progress bar and Cancel. SetProgress updates the bar and the summary only
 * while m_checking is set. ShowReport or ShowStopped ends the run through SetChecking(false). The
 * m_checking flag decides which buttons show and whether closing emits CancelRequested. Each
 * finding row keeps its entry position under PositionRole, which the activation handler reads back
 * to emit EntryActivated.
 */
#include "dialogs/CheckWindow.h"

#include "workspace/CardWriter.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Item data role on column 0 of a finding row that holds the finding's entry number; a value of 0
// or less means the finding names no entry, so activating it emits nothing.
constexpr int PositionRole = Qt::UserRole;

// Maps each severity to the style's standard message box icon; a value outside the three cases
// yields an empty icon.
QIcon SeverityIcon(const QStyle* style, FindingSeverity severity) {
    switch (severity) {
    case FindingSeverity::Error:
        return style->standardIcon(QStyle::SP_MessageBoxCritical);
    case FindingSeverity::Warning:
        return style->standardIcon(QStyle::SP_MessageBoxWarning);
    case FindingSeverity::Note:
        return style->standardIcon(QStyle::SP_MessageBoxInformation);
    }
    return {};
}

// Only exactly 1 takes the singular: Plural(1, "error", "errors") gives "1 error", while 0 gives
// "0 errors".
QString Plural(qint64 n, const char* one, const char* many) {
    return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? one : many));
}

} // namespace

CheckWindow::CheckWindow(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("CheckForm"));
    setWindowTitle(QStringLiteral("Check card"));
    resize(720, 360);

    SummaryLabel = new QLabel(this);
    SummaryLabel->setObjectName(QStringLiteral("SummaryLabel"));
    SummaryLabel->setWordWrap(true);
    SummaryLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);

    FindingList = new QTreeWidget(this);
    FindingList->setObjectName(QStringLiteral("FindingList"));
    FindingList->setAccessibleName(QStringLiteral("Findings"));
    // Four columns, matching the four strings each finding row in ShowReport passes; only the
    // first three get fixed widths.
    FindingList->setColumnCount(4);
    FindingList->setHeaderLabels({QStringLiteral("Severity"), QStringLiteral("Entry"), QStringLiteral("File"),
                                  QStringLiteral("Finding")});
    FindingList->setColumnWidth(0, 90);
    FindingList->setColumnWidth(1, 50);
    FindingList->setColumnWidth(2, 100);
    FindingList->setRootIsDecorated(false);
    FindingList->setUniformRowHeights(true);
    FindingList->setAllColumnsShowFocus(true);
    FindingList->setWordWrap(false);
    FindingList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // itemActivated covers both mouse and keyboard activation, so Enter on a row acts like a
    // double-click.
    connect(FindingList, &QTreeWidget::itemActivated, this, &CheckWindow::FindingListItemDblClick);

    EntryTimes = new QTreeWidget(this);
    EntryTimes->setObjectName(QStringLiteral("EntryTimes"));
    EntryTimes->setAccessibleName(QStringLiteral("Play list"));
    // setHeaderLabels also sets the column count, here seven; widths are fixed for the first six,
    // and Time has none.
    EntryTimes->setHeaderLabels({QStringLiteral("Entry"), QStringLiteral("File"), QStringLiteral("Enabled"),
                                 QStringLiteral("Frames"), QStringLiteral("Loops"), QStringLiteral("Stop"),
                                 QStringLiteral("Time")});
    EntryTimes->setColumnWidth(0, 50);
    EntryTimes->setColumnWidth(1, 110);
    EntryTimes->setColumnWidth(2, 70);
    EntryTimes->setColumnWidth(3, 70);
    EntryTimes->setColumnWidth(4, 70);
    EntryTimes->setColumnWidth(5, 50);
    EntryTimes->setRootIsDecorated(false);
    EntryTimes->setUniformRowHeights(true);
    EntryTimes->setAllColumnsShowFocus(true);
    EntryTimes->setEditTriggers(QAbstractItemView::NoEditTriggers);

    Pages = new QTabWidget(this);
    Pages->setObjectName(QStringLiteral("Pages"));
    Pages->addTab(FindingList, QStringLiteral("Findings"));
    Pages->addTab(EntryTimes, QStringLiteral("Play list"));

    Progress = new QProgressBar(this);
    Progress->setObjectName(QStringLiteral("Progress"));
    Progress->setAccessibleName(QStringLiteral("Check progress"));
    // The range is 0 to 1000 so SetProgress can pass its permille value straight through: 250
    // fills a quarter of the bar.
    Progress->setRange(0, 1000);
    Progress->setTextVisible(false);
    // Hidden until a check starts; SetChecking is the only place that shows it.
    Progress->hide();

    RecheckButton = new QPushButton(QStringLiteral("Check again"), this);
    RecheckButton->setObjectName(QStringLiteral("RecheckButton"));
    // Neither button becomes the default when focused, so Enter does not start a new check or
    // cancel the running one.
    RecheckButton->setAutoDefault(false);
    connect(RecheckButton, &QPushButton::clicked, this, &CheckWindow::RecheckRequested);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    CancelButton->setAutoDefault(false);
    // Cancel and Check again are never visible together; SetChecking swaps them.
    CancelButton->hide();
    connect(CancelButton, &QPushButton::clicked, this, &CheckWindow::CancelRequested);
    CloseButton = new QPushButton(QStringLiteral("Close"), this);
    CloseButton->setObjectName(QStringLiteral("CloseButton"));
    // Going through QDialog::close makes closeEvent run, so the Close button also cancels a
    // running check.
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::close);

    auto* buttons = new QHBoxLayout;
    // Stretch factor 1 lets the hint take the spare width and pushes the buttons to the right
    // edge.
    buttons->addWidget(new QLabel(QStringLiteral("Double-click a finding to open its entry."), this), 1);
    buttons->addWidget(RecheckButton);
    buttons->addWidget(CancelButton);
    buttons->addWidget(CloseButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(SummaryLabel);
    layout->addWidget(Progress);
    layout->addWidget(Pages, 1);
    layout->addLayout(buttons);
}

// The one place that switches between the running and idle state; hiding Check again while running
// means a second check cannot be asked for during one.
void CheckWindow::SetChecking(bool checking) {
    m_checking = checking;
    Progress->setVisible(checking);
    CancelButton->setVisible(checking);
    RecheckButton->setVisible(!checking);
}

void CheckWindow::ShowChecking() {
    SetChecking(true);
    // The bar is reset before anything arrives, so a bar left full by the last run does not show
    // briefly.
    Progress->setValue(0);
    SummaryLabel->setText(QStringLiteral("Checking the saved workspace..."));
    // Both pages are emptied so an old report is not shown next to the new progress.
    FindingList->clear();
    EntryTimes->clear();
}

void CheckWindow::SetProgress(int permille, const QString& file) {
    // Progress that arrives after ShowReport or ShowStopped is dropped, so it cannot overwrite the
    // final summary.
    if (!m_checking)
        return;
    Progress->setValue(permille);
    SummaryLabel->setText(QStringLiteral("Checking %1...").arg(file));
}

void CheckWindow::ShowStopped(const QString& text) {
    SetChecking(false);
    SummaryLabel->setText(text);
}

void CheckWindow::closeEvent(QCloseEvent* event) {
    // Closing during a check asks for cancellation first; the event is still passed on, so the
    // window closes either way.
    if (m_checking)
        emit CancelRequested();
    QDialog::closeEvent(event);
}

void CheckWindow::ShowReport(const CheckReport& report) {
    SetChecking(false);
    const int errors = report.Count(FindingSeverity::Error);
    const int warnings = report.Count(FindingSeverity::Warning);
    const int notes = report.Count(FindingSeverity::Note);
    // Errors take precedence over warnings: a report with 1 error and 5 warnings gets the "will
    // not play" line.
    QString verdict = errors > 0     ? QStringLiteral("<b>The player will not play this card as shown.</b> ")
                      : warnings > 0 ? QStringLiteral("<b>The card will play, but look at the warnings.</b> ")
                                     : QStringLiteral("<b>The card is ready for the player.</b> ");
    // The summary is rich text, because of the bold verdict and the line break; the play list text
    // is HTML-escaped before insertion. Example: "0 errors, 2 warnings, 1 note.<br>Play list of 3
    // entries: …".
    SummaryLabel->setText(
        verdict + QStringLiteral("%1, %2, %3.<br>Play list of %4: %5; %6 used.")
                      .arg(Plural(errors, "error", "errors"), Plural(warnings, "warning", "warnings"),
                           Plural(notes, "note", "notes"), Plural(report.Entries.size(), "entry", "entries"),
                           PlayListText(report).toHtmlEscaped(), SizeText(report.BytesUsed)));

    // The play list is rebuilt from scratch on every report.
    EntryTimes->clear();
    for (const EntryTotals& e : report.Entries) {
        auto* item = new QTreeWidgetItem(
            EntryTimes, {QString::number(e.Position), e.FileName,
                         e.Enabled ? QStringLiteral("yes") : QStringLiteral("no"), QString::number(e.Frames),
                         e.Endless() ? QStringLiteral("endless") : QString::number(e.Loops),
                         e.StopAtEnd ? QStringLiteral("yes") : QStringLiteral("no"), EntryTimeText(e)});
        // Entry, Frames and Loops are right-aligned as numbers; Loops may instead hold "endless".
        for (int column : {0, 3, 4})
            item->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
    }

    // Copied because the report is const. stable_sort orders by the enum value of FindingSeverity
    // and keeps the report's own order among findings of equal severity.
    QVector<Finding> findings = report.Findings;
    std::stable_sort(findings.begin(), findings.end(),
                     [](const Finding& a, const Finding& b) { return a.Severity < b.Severity; });
    FindingList->clear();
    for (const Finding& f : findings) {
        auto* item = new QTreeWidgetItem(
            FindingList,
            {SeverityName(f.Severity), f.Entry > 0 ? QString::number(f.Entry) : QString(), f.File, f.Text});
        item->setIcon(0, SeverityIcon(style(), f.Severity));
        // Word wrap is off, so long texts are cut in the column; the tooltip shows the whole
        // explanation.
        item->setToolTip(3, f.Text);
        item->setData(0, PositionRole, f.Entry);
    }
    // Placeholder row with no PositionRole data; toInt then gives 0, so activating it emits
    // nothing.
    if (findings.isEmpty())
        new QTreeWidgetItem(FindingList, {QString(), QString(), QString(), QStringLiteral("No findings.")});
}

void CheckWindow::FindingListItemDblClick(QTreeWidgetItem* item) {
    // A null item, or a row without stored data, yields 0, which is filtered out by the next
    // check.
    const int position = item ? item->data(0, PositionRole).toInt() : 0;
    if (position > 0)
        emit EntryActivated(position);
}
