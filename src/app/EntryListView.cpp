/*
 * Keeps a QTreeWidget in step with an EntryList. The constructor builds the columns and then
 * connects to the list's row signals, so each inserted, removed, moved or changed entry makes the
 * same change to the matching top-level item. ShowRow fills each item from three sources: the
 * entry itself, the entry's editor (frame count and play time) and the stored check report.
 * RefreshRow, SetCheckReport and the insert handler all go through ShowRow. The peak column is
 * written only by ShowPeak, so refreshing a row keeps the last peak shown. Row i of the view is
 * always entry i of the list.
 */
#include "app/EntryListView.h"

#include "app/EntryEditor.h"
#include "dialogs/ThemeIcon.h"
#include "model/TimeText.h"
#include "workspace/EntryList.h"
#include "workspace/PlayListSummary.h"

#include <QHeaderView>
#include <QStyle>

#include <algorithm>

EntryListView::EntryListView(const EntryList& entries, QWidget* parent)
    : QTreeWidget(parent), m_entries(entries) {
    setColumnCount(ColumnCount);
    setHeaderLabels({QStringLiteral("Filename"), QStringLiteral("Frames/s"), QStringLiteral("Loops"),
                     QStringLiteral("Bright"), QStringLiteral("Stop"), QStringLiteral("Frames"),
                     QStringLiteral("Time"), QStringLiteral("Peak"), QStringLiteral("Check")});
    headerItem()->setToolTip(FramesColumn, QStringLiteral("Frames of the animation as edited"));
    headerItem()->setToolTip(TimeColumn, QStringLiteral("Play time with every loop (m:ss.s)"));
    headerItem()->setToolTip(
        PeakColumn, QStringLiteral("The most current one frame draws from the supply, at the entry's "
                                   "brightness (Workspace > Power supply)"));
    headerItem()->setToolTip(CheckColumn, QStringLiteral("Findings of the last card check"));
    // Pixel widths in Column order; their sum, 570, is the column part of the minimum width set
    // below.
    const int widths[ColumnCount] = {120, 60, 50, 50, 50, 55, 60, 60, 65};
    int columnsWidth = 0;
    for (int c = 0; c < ColumnCount; ++c) {
        setColumnWidth(c, widths[c]);
        columnsWidth += widths[c];
    }
    // Fixed, unsortable, unmovable sections keep the column indexes equal to the Column values,
    // and keep the rows in list order, which every row handler relies on.
    header()->setStretchLastSection(false);
    header()->setSectionsClickable(false);
    header()->setSectionsMovable(false);
    setSortingEnabled(false);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Sets the first style sheet before the widget can have the focus; the focus events set it
    // again later.
    ShowFocus();
    // Every column stays in view beside the scroll bar a full list shows; a few rows at the least.
    setMinimumSize(columnsWidth + 2 * frameWidth() +
                       style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this),
                   120);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    // Each handler blocks the view's own signals so that building or moving an item
    // (setCheckState, for one) does not emit itemChanged or selection signals as if the user had
    // acted. The item is filled before insertion, from the list row that already exists at `row`.
    connect(&m_entries, &EntryList::RowInserted, this, [this](int row) {
        const QSignalBlocker blocker(this);
        auto* item = new QTreeWidgetItem;
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        ShowRow(item, row);
        insertTopLevelItem(row, item);
    });
    connect(&m_entries, &EntryList::RowRemoved, this, [this](int row) {
        const QSignalBlocker blocker(this);
        // takeTopLevelItem gives null for a row out of range, and deleting null does nothing.
        delete takeTopLevelItem(row);
    });
    connect(&m_entries, &EntryList::RowMoved, this, [this](int from, int to) {
        const QSignalBlocker blocker(this);
        // Row numbers are those of the list: moving 3 to 1 takes the item at 3 and inserts it at
        // 1, so the old rows 1 and 2 move down one place.
        insertTopLevelItem(to, takeTopLevelItem(from));
    });
    // A changed entry is shown again in full through RefreshRow.
    connect(&m_entries, &EntryList::RowChanged, this, &EntryListView::RefreshRow);
}

void EntryListView::ShowFocus() {
    // Where the keyboard is shows: the selected row is highlighted in full only while the list has the
    // focus, pale otherwise.
    const QString selected = hasFocus()
                                 ? QStringLiteral("background: palette(highlight);"
                                                  " color: palette(highlighted-text);")
                                 : QStringLiteral("background: palette(midlight); color: palette(text);");
    // The sheet holds both the cell borders and the selection colours, so each call rewrites both
    // together.
    setStyleSheet(QStringLiteral("QTreeView::item { border-right: 1px solid #d4d4d4;"
                                 " border-bottom: 1px solid #d4d4d4; }"
                                 "QTreeView::item:selected { %1 }")
                      .arg(selected));
}

void EntryListView::focusInEvent(QFocusEvent* event) {
    QTreeWidget::focusInEvent(event);
    ShowFocus();
}

void EntryListView::focusOutEvent(QFocusEvent* event) {
    QTreeWidget::focusOutEvent(event);
    ShowFocus();
}

void EntryListView::RefreshRow(int row) {
    // A row the view does not have yet is skipped, but the viewport is repainted anyway.
    const QSignalBlocker blocker(this);
    if (QTreeWidgetItem* item = topLevelItem(row))
        ShowRow(item, row);
    viewport()->update();
}

void EntryListView::ShowPeak(int row, const QString& text, const QString& tip, bool exceeds) {
    QTreeWidgetItem* item = topLevelItem(row);
    if (!item)
        return;
    const QSignalBlocker blocker(this);
    item->setText(PeakColumn, text);
    item->setTextAlignment(PeakColumn, Qt::AlignRight | Qt::AlignVCenter);
    item->setToolTip(PeakColumn, tip);
    item->setData(PeakColumn, Qt::AccessibleDescriptionRole, tip);
    // The warning icon and the red text appear only while `exceeds`. Clearing ForegroundRole,
    // rather than setting a palette brush, returns the cell to the view's own text colour.
    item->setIcon(PeakColumn, exceeds ? ThemeIcon(QStringLiteral("dialog-warning")) : QIcon());
    if (exceeds)
        item->setForeground(PeakColumn, QBrush(Qt::red));
    else
        item->setData(PeakColumn, Qt::ForegroundRole, QVariant());
}

void EntryListView::SetCheckReport(std::optional<CheckReport> report) {
    m_report = std::move(report);
    // The loop is bounded by both counts, so it never indexes past either the view or the list
    // while their lengths differ. Each row is rebuilt to show the new report, or to show no marks
    // when `report` is empty.
    for (int row = 0; row < topLevelItemCount() && row < m_entries.Count(); ++row)
        RefreshRow(row);
}

void EntryListView::ShowRow(QTreeWidgetItem* item, int row) {
    const EntryRow& entry = m_entries.At(row);
    item->setText(NameColumn, entry.FileName);
    item->setText(RateColumn, entry.FramesText);
    item->setText(LoopsColumn, entry.LoopsText);
    item->setText(BrightColumn, entry.BrightText);
    item->setText(StopColumn, entry.StopText);
    // The box mirrors entry.Enabled each time the row is shown.
    item->setCheckState(NameColumn, entry.Enabled ? Qt::Checked : Qt::Unchecked);
    // A row whose file is refused or unreadable shows the reason (icon, colour, tool tip).
    const QString& problem = entry.Problem;
    item->setToolTip(NameColumn, problem);
    item->setIcon(NameColumn,
                  problem.isEmpty() ? QIcon() : style()->standardIcon(QStyle::SP_MessageBoxWarning));
    // Without a problem the row keeps the view's own text colour (a brush taken from the palette here
    // would freeze the disabled grey of a list that is still loading).
    if (problem.isEmpty())
        item->setData(NameColumn, Qt::ForegroundRole, QVariant());
    else
        item->setForeground(NameColumn, QBrush(Qt::red));
    item->setData(NameColumn, Qt::AccessibleDescriptionRole, problem);

    // Frames and play time as the editor holds them now, saved or not.
    const EntryEditor* editor = entry.Editor;
    // With no editor, or an editor with zero frames, the frame, time and time tooltip texts stay
    // empty and clear the cells.
    const int frames = editor ? editor->FrameCount() : 0;
    QString framesText, timeText, timeTip;
    if (frames > 0) {
        const FileInfo info = editor->Info();
        const EntryPlay play{entry.Enabled, frames, info.FramesPerSec, info.Loops, info.StopAtEnd};
        framesText = QString::number(frames);
        // Endless play has no total, so the cell says "endless" and the tooltip gives the time of
        // one pass, from the same EntryPlayMilliseconds.
        if (play.Endless()) {
            timeText = QStringLiteral("endless");
            timeTip = QStringLiteral("%1 a pass, repeated endlessly")
                          .arg(DurationText(EntryPlayMilliseconds(play)));
        } else {
            timeText = DurationText(EntryPlayMilliseconds(play));
            timeTip = QStringLiteral("%1 with every loop").arg(timeText);
        }
    }
    item->setText(FramesColumn, framesText);
    item->setTextAlignment(FramesColumn, Qt::AlignRight | Qt::AlignVCenter);
    item->setText(TimeColumn, timeText);
    item->setTextAlignment(TimeColumn, Qt::AlignRight | Qt::AlignVCenter);
    item->setToolTip(TimeColumn, timeTip);

    // The mark of the last check's findings about this entry's file: the worst severity, every finding in
    // the tool tip.
    const QVector<Finding> findings =
        m_report ? FindingsOfFile(*m_report, entry.FileName) : QVector<Finding>();
    // Starts at Note and keeps the smallest severity value met, so the result is never above Note.
    // The icons table is indexed by that value, entry 0 being the error icon.
    FindingSeverity worst = FindingSeverity::Note;
    QStringList lines;
    for (const Finding& finding : findings) {
        worst = std::min(worst, finding.Severity);
        lines << QStringLiteral("%1: %2").arg(SeverityName(finding.Severity), finding.Text);
    }
    static const char* const icons[] = {"dialog-error", "dialog-warning", "dialog-information"};
    // With no report, or no findings about this file, the text, icon and tooltip are cleared, so a
    // row loses stale marks when the report changes.
    item->setText(CheckColumn, findings.isEmpty() ? QString() : SeverityName(worst));
    item->setIcon(CheckColumn, findings.isEmpty() ? QIcon() : ThemeIcon(QLatin1String(icons[int(worst)])));
    item->setToolTip(CheckColumn, lines.join(QLatin1Char('\n')));
    item->setData(CheckColumn, Qt::AccessibleDescriptionRole, lines.join(QLatin1Char('\n')));
}
