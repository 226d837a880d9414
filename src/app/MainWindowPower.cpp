// What the LEDs draw from the supply: the workspace's power file, the power supply dialog and each entry's
// peak current in the list.

#include "app/MainWindow.h"

#include "app/EntryListView.h"
#include "dialogs/MessageBox.h"
#include "dialogs/PowerDialog.h"
#include "model/FrameNumbers.h"

#include <QTimer>

namespace {

// "172 mA" below an ampere, "11.01 A" from there.
QString AmpsText(double ma) {
    // The 999.5 threshold matches qRound. For example, 999.4 shows as "999 mA", while 999.6, which
    // would round to 1000, shows as "1.00 A".
    return ma < 999.5 ? QStringLiteral("%1 mA").arg(qRound(ma))
                      : QString::number(ma / 1000.0, 'f', 2) + QStringLiteral(" A");
}

} // namespace

// The dialog is seeded with the current setup and LED count. The power file is written before
// m_power changes, so a failed write leaves the workspace's power as it was.
void MainWindow::EditPower() {
    if (m_workspaceFolder.isEmpty() || !m_workspaceWritable)
        return;
    m_powerDialog->SetSetup(m_power, LedCount());
    if (m_powerDialog->exec() != QDialog::Accepted)
        return;
    const PowerSetup setup = m_powerDialog->Setup();
    if (setup == m_power)
        return;
    const QString error = PowerFile::Write(m_workspaceFolder, setup);
    if (!error.isEmpty()) {
        m_msgBox->ShowMsg(QStringLiteral("%1\r\nThe power supply is not changed.").arg(error), MsgKind::Error,
                          QStringLiteral("POWER SUPPLY"), MsgButton::Close, true, QString());
        return;
    }
    SetWorkspacePower(setup);
}

// Every editor is told of the change, and all peaks are queued for re-measuring before the signal
// is emitted.
void MainWindow::SetWorkspacePower(const PowerSetup& setup) {
    if (setup == m_power)
        return;
    m_power = setup;
    for (int row = 0; row < m_entries.Count(); ++row)
        if (EntryEditor* editor = EditorAt(row))
            editor->PowerChanged();
    PeakStale(nullptr);
    emit WorkspacePowerChanged();
}

// A null editor queues every editor in the list afresh. A specific editor is queued at most once.
void MainWindow::PeakStale(const EntryEditor* editor) {
    if (!editor) {
        m_stalePeaks.clear();
        for (int row = 0; row < m_entries.Count(); ++row)
            if (const EntryEditor* each = EditorAt(row))
                m_stalePeaks.append(each);
    } else if (!m_stalePeaks.contains(editor)) {
        m_stalePeaks.append(editor);
    }
    // A pause lets a burst of edits (a stroke, typing a brightness) count once.
    if (!m_stalePeaks.isEmpty() && !m_peakTimer->isActive())
        m_peakTimer->start();
}

// Takes queued editors in order, skipping those no longer in the list, and measures exactly one
// before returning.
void MainWindow::MeasureNextPeak() {
    // One entry per turn: 65,535 frames of 256 LEDs take a few milliseconds, so the window stays responsive
    // however many entries wait.
    while (!m_stalePeaks.isEmpty()) {
        const EntryEditor* editor = m_stalePeaks.takeFirst();
        int row = -1;
        // A linear search for the editor's current row, since rows may have moved since it was
        // queued.
        for (int r = 0; r < m_entries.Count() && row < 0; ++r)
            if (EditorAt(r) == editor)
                row = r;
        if (row < 0)
            continue; // removed meanwhile
        const FrameStore* frames = editor->Frames();
        if (!frames) {
            // An editor without frames gets an empty peak cell and tip.
            m_entryView->ShowPeak(row, QString(), QString(), false);
        } else {
            // Brightness is clamped to 0–100 before measuring, whatever the entry info holds.
            const int brightness = std::clamp(int(editor->Info().Brightness), 0, 100);
            const CurrentProfile profile = MeasureCurrent(*frames, m_power.Type, brightness);
            const PowerSupply& supply = m_power.Supply;
            // The budget is only compared when the supply is known. An unknown supply never marks
            // a peak as exceeding.
            const bool exceeds = supply.Known() && profile.PeakMa > supply.LedBudgetMa();
            QString tip = QStringLiteral("Frame %1 draws the most: %2 at brightness %3 %; the mean is %4.")
                              .arg(FrameNumberText(profile.PeakFrame), AmpsText(profile.PeakMa))
                              .arg(brightness)
                              .arg(AmpsText(profile.MeanMa));
            if (exceeds) {
                // A negative result means no brightness keeps the peak within the budget.
                const int fits = HighestBrightnessThatFits(*frames, m_power.Type, supply.LedBudgetMa());
                tip += QStringLiteral("\nThat is more than the supply leaves for the LEDs (%1). %2")
                           .arg(AmpsText(supply.LedBudgetMa()),
                                fits < 0
                                    ? QStringLiteral("Even at brightness 0 % the LEDs draw more.")
                                    : QStringLiteral("Brightness %1 % is the highest that fits.").arg(fits));
            } else if (supply.Known()) {
                tip += QStringLiteral("\nThe supply leaves %1 for the LEDs.")
                           .arg(AmpsText(supply.LedBudgetMa()));
            }
            m_entryView->ShowPeak(row, AmpsText(profile.PeakMa), tip, exceeds);
        }
        // Remaining entries are measured on later turns of the event loop, one per call.
        if (!m_stalePeaks.isEmpty())
            m_peakTimer->start(0);
        return;
    }
}
