/*
 * Shows the result of a card check. ShowReport writes a verdict with the counts and play-list
 * totals, then fills the finding list sorted by severity, storing each row's entry number in its
 * first column's data. Activating a row whose entry number is above 0 emits EntryActivated. "Check
 * again" only emits RecheckRequested; running the check again and calling ShowReport is left to
 * whoever listens.
 */
#include "dialogs/uCheck.h"

#include "workspace/CardWriter.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Item data role holding a finding's entry number; Qt::UserRole is the first role Qt leaves free
// for applications.
constexpr int PositionRole = Qt::UserRole;

// Maps each severity to a standard message-box icon; any other value gets an empty icon.
QIcon SeverityIcon(const QStyle* style, TSeverity severity) {
    switch (severity) {
    case TSeverity::Error:
        return style->standardIcon(QStyle::SP_MessageBoxCritical);
    case TSeverity::Warning:
        return style->standardIcon(QStyle::SP_MessageBoxWarning);
    case TSeverity::Note:
        return style->standardIcon(QStyle::SP_MessageBoxInformation);
    }
    return {};
}

} // namespace

TCheckForm::TCheckForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("CheckForm"));
    setWindowTitle(QStringLiteral("Check card"));
    resize(720, 360);

    LabSummary = new QLabel(this);
    LabSummary->setObjectName(QStringLiteral("LabSummary"));
    LabSummary->setWordWrap(true);
    LabSummary->setTextInteractionFlags(Qt::TextSelectableByMouse);

    FindingList = new QTreeWidget(this);
    FindingList->setObjectName(QStringLiteral("FindingList"));
    FindingList->setAccessibleName(QStringLiteral("Findings"));
    FindingList->setColumnCount(4);
    FindingList->setHeaderLabels({QStringLiteral("Severity"), QStringLiteral("Entry"), QStringLiteral("File"),
                                  QStringLiteral("Finding")});
    // Widths for the first three columns only; the Finding column takes the rest, since a tree's
    // header stretches its last section by default.
    FindingList->setColumnWidth(0, 90);
    FindingList->setColumnWidth(1, 50);
    FindingList->setColumnWidth(2, 100);
    FindingList->setRootIsDecorated(false);
    FindingList->setUniformRowHeights(true);
    FindingList->setAllColumnsShowFocus(true);
    // Rows stay one line high, as uniform row heights assume; the full text of a finding is in its
    // tooltip.
    FindingList->setWordWrap(false);
    FindingList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // itemActivated comes from a double-click or Enter, depending on the platform.
    connect(FindingList, &QTreeWidget::itemActivated, this, &TCheckForm::FindingListItemDblClick);

    ButRecheck = new QPushButton(QStringLiteral("Check again"), this);
    ButRecheck->setObjectName(QStringLiteral("ButRecheck"));
    // Not an auto-default button, so Enter in the dialog does not start a recheck.
    ButRecheck->setAutoDefault(false);
    connect(ButRecheck, &QPushButton::clicked, this, &TCheckForm::RecheckRequested);
    ButClose = new QPushButton(QStringLiteral("Close"), this);
    ButClose->setObjectName(QStringLiteral("ButClose"));
    connect(ButClose, &QPushButton::clicked, this, &QDialog::close);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(new QLabel(QStringLiteral("Double-click a finding to open its entry."), this), 1);
    buttons->addWidget(ButRecheck);
    buttons->addWidget(ButClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LabSummary);
    layout->addWidget(FindingList, 1);
    layout->addLayout(buttons);
}

void TCheckForm::ShowReport(const TCheckReport& report) {
    const int errors = report.Count(TSeverity::Error);
    const int warnings = report.Count(TSeverity::Warning);
    const int notes = report.Count(TSeverity::Note);
    // The verdict follows the worst severity present: with 0 errors and 2 warnings it is the "look
    // at the warnings" line, and any error overrides the warnings.
    QString verdict = errors > 0     ? QStringLiteral("<b>The player will not play this card as shown.</b> ")
                      : warnings > 0 ? QStringLiteral("<b>The card will play, but look at the warnings.</b> ")
                                     : QStringLiteral("<b>The card is ready for the player.</b> ");
    // The last arg call fills both %6 and %7 with the play time and the size used.
    LabSummary->setText(verdict +
                        QStringLiteral("%1 errors, %2 warnings, %3 notes.<br>Play list: %4 entries, "
                                       "%5 frames, %6 (one pass of every enabled entry); %7 used.")
                            .arg(errors)
                            .arg(warnings)
                            .arg(notes)
                            .arg(report.Entries.size())
                            .arg(report.PlayFrames)
                            .arg(PlayTimeText(report.PlaySeconds), SizeText(report.BytesUsed)));

    // Sorted on a copy because the report is const; stable_sort keeps the check's own order within
    // each severity, and severities follow the order of the enum.
    QVector<TFinding> findings = report.Findings;
    std::stable_sort(findings.begin(), findings.end(),
                     [](const TFinding& a, const TFinding& b) { return a.Severity < b.Severity; });
    FindingList->clear();
    for (const TFinding& f : findings) {
        auto* item = new QTreeWidgetItem(
            FindingList,
            {SeverityName(f.Severity), f.Entry > 0 ? QString::number(f.Entry) : QString(), f.File, f.Text});
        item->setIcon(0, SeverityIcon(style(), f.Severity));
        item->setToolTip(3, f.Text);
        // Stored even when 0, so activating such a row reads 0 and emits nothing.
        item->setData(0, PositionRole, f.Entry);
    }
    // The placeholder row has no stored entry number, so it reads as 0 and activating it emits
    // nothing.
    if (findings.isEmpty())
        new QTreeWidgetItem(FindingList, {QString(), QString(), QString(), QStringLiteral("No findings.")});
}

void TCheckForm::FindingListItemDblClick(QTreeWidgetItem* item) {
    // A null item counts as position 0.
    const int position = item ? item->data(0, PositionRole).toInt() : 0;
    if (position > 0)
        emit EntryActivated(position);
}
