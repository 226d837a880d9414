// Main window: undo and redo of the entry list and the player settings.
#include "app/MainWindow.h"

#include "dialogs/MessageBox.h"
#include "model/Errors.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>
#include <QToolButton>
#include <QTreeWidget>
#include <QUndoStack>

// Builds the entry undo stack, the Undo and Redo actions with their tool buttons, and the links
// from the port, LED count and colour order controls into SettingChanged; it ends by setting the
// controls' first enabled state and tooltips.
void MainWindow::BuildUndo() {
    m_entryUndo = new QUndoStack(this);
    // QUndoStack accepts a new limit only while it holds no commands, so the limit is set straight
    // after creation; once full, the oldest steps are dropped.
    m_entryUndo->setUndoLimit(EntryUndoLimit);

    // The platform's keys, and Ctrl+Shift+Z for redo wherever the platform names another.
    UndoAction = new QAction(QStringLiteral("Undo"), this);
    UndoAction->setObjectName(QStringLiteral("UndoAction"));
    UndoAction->setShortcuts(QKeySequence::Undo);
    QList<QKeySequence> redoKeys = QKeySequence::keyBindings(QKeySequence::Redo);
    // The check keeps the combination from being listed twice when the platform's redo bindings
    // already include it.
    if (!redoKeys.contains(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)))
        redoKeys << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z);
    RedoAction = new QAction(QStringLiteral("Redo"), this);
    RedoAction->setObjectName(QStringLiteral("RedoAction"));
    RedoAction->setShortcuts(redoKeys);
    for (QAction* action : {UndoAction, RedoAction}) {
        // The actions sit in no menu, so they are added to the window itself; otherwise their
        // shortcuts would never fire.
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
    }
    // Triggers go to the guarded slots, not straight to the stack, so a shortcut pressed while
    // loading or saving does nothing.
    connect(UndoAction, &QAction::triggered, this, &MainWindow::UndoEntryStep);
    connect(RedoAction, &QAction::triggered, this, &MainWindow::RedoEntryStep);

    const auto button = [this](QAction* action, const QString& name) {
        auto* b = new QToolButton(this);
        b->setObjectName(name);
        b->setDefaultAction(action);
        // The button shows the action's state and tooltip through setDefaultAction; the accessible
        // name is set here from the action's text.
        b->setAccessibleName(action->text());
        return b;
    };
    UndoButton = button(UndoAction, QStringLiteral("UndoButton"));
    RedoButton = button(RedoAction, QStringLiteral("RedoButton"));

    using Setting = SettingCommand::Setting;
    // activated fires only on a choice by the user, while the spin box's valueChanged also fires
    // on setValue, so code that sets the spin box blocks its signals or relies on the writable
    // check in SettingChanged.
    connect(PortCombo, &QComboBox::activated, this,
            [this] { SettingChanged(Setting::Port, PortCombo->currentText()); });
    connect(LedCountSpin, &QSpinBox::valueChanged, this,
            [this](int value) { SettingChanged(Setting::LedCount, value); });
    connect(ColorOrderCombo, &QComboBox::activated, this,
            [this](int index) { SettingChanged(Setting::ColorOrder, index); });

    connect(m_entryUndo, &QUndoStack::indexChanged, this, &MainWindow::UpdateUndoControls);
    connect(m_entryUndo, &QUndoStack::cleanChanged, this, &MainWindow::UpdateUndoControls);
    // Both stack signals refresh the controls, and this first call covers the empty stack.
    UpdateUndoControls();
}

void MainWindow::UpdateUndoControls() {
    // Steps apply only to a workspace open for writing, never while it loads or saves.
    const bool active = m_workspaceWritable && !m_busy;
    UndoAction->setEnabled(active && m_entryUndo->canUndo());
    RedoAction->setEnabled(active && m_entryUndo->canRedo());
    // The tooltip follows the stack even while the action is disabled, so a disabled Undo still
    // names its step.
    UndoAction->setToolTip(m_entryUndo->canUndo() ? QStringLiteral("Undo ") + m_entryUndo->undoText()
                                                  : QStringLiteral("Nothing to undo"));
    RedoAction->setToolTip(m_entryUndo->canRedo() ? QStringLiteral("Redo ") + m_entryUndo->redoText()
                                                  : QStringLiteral("Nothing to redo"));
}

void MainWindow::UndoEntryStep() {
    // Repeats the enabled rule of UpdateUndoControls for callers that reach this slot without
    // going through the action.
    if (m_workspaceWritable && !m_busy && m_entryUndo->canUndo())
        m_entryUndo->undo();
}

void MainWindow::RedoEntryStep() {
    if (m_workspaceWritable && !m_busy && m_entryUndo->canRedo())
        m_entryUndo->redo();
}

// Puts an entry back at row with its custom colours; a file error is shown in a message box rather
// than thrown. The selection is attempted even after an error, and SelectEntry ignores a row that
// does not exist.
void MainWindow::RestoreEntry(int row, const FileInfo& info, const std::array<int, 4>& colors,
                              const QByteArray* framesIfMissing) {
    RunReportingFileErrors(*m_msgBox, [&] {
        EntryEditor* editor = AddEntry(info, row, framesIfMissing);
        editor->SetCustomColors(colors);
    });
    SelectEntry(row);
}

void MainWindow::ReportFileProblem(const QString& message) {
    ReportFileError(*m_msgBox, message);
}

void MainWindow::DropEntry(int row) {
    // A row of 0 or more removes just that row, so row 2 of 5 removes only row 2; -1 would clear
    // the whole list.
    RemoveEntries(row);
}

void MainWindow::SelectEntry(int row) {
    QTreeWidgetItem* item = EntryView->topLevelItem(row);
    if (item == nullptr)
        return;
    // Selection signals are blocked while the selection is rebuilt, so SelectCurrentEntry runs
    // once, explicitly, after the new selection is in place.
    const QSignalBlocker blocker(EntryView);
    EntryView->clearSelection();
    EntryView->setCurrentItem(item);
    item->setSelected(true);
    SelectCurrentEntry();
}

void MainWindow::EntryListChanged() {
    // Marks the configuration as changed so that a later SaveConfig(true) writes it.
    ConfigChanged = true;
    UpdateWorkspaceControls();
}

// The m_shown fields always take the new value, even when no step follows, so they keep matching
// the controls. Autostart stores no shown value, and its previous state is taken as the opposite
// of the new one.
void MainWindow::SettingChanged(SettingCommand::Setting setting, const QVariant& value) {
    using Setting = SettingCommand::Setting;
    QVariant before;
    switch (setting) {
    case Setting::Autostart:
        before = !value.toBool();
        break;
    case Setting::Port:
        before = std::exchange(m_shownPort, value.toString());
        break;
    case Setting::LedCount:
        before = std::exchange(m_shownLedCount, value.toInt());
        // The strip follows the count before the writable check, so it also does so during a load.
        StripFollowsLedCount();
        break;
    case Setting::ColorOrder:
        before = std::exchange(m_shownColorOrder, value.toInt());
        break;
    }
    // Values set while a workspace loads or is reset are not the user's steps.
    if (!m_workspaceWritable || before == value)
        return;
    // With entries, a count change such as 60 to 64 converts their frames and becomes a
    // LedCountCommand after a question; without entries it is a plain setting step.
    if (setting == Setting::LedCount && !m_entries.IsEmpty()) {
        ConvertLedCount(before.toInt(), value.toInt());
        return;
    }
    PushEntryStep(new SettingCommand(setting, before, value,
                                     [this](Setting s, const QVariant& v) { ApplySetting(s, v); }));
}

void MainWindow::ConvertLedCount(int before, int after) {
    const bool grows = after > before;
    const QString entries = m_entries.Count() == 1
                                ? QStringLiteral("The entry holds")
                                : QStringLiteral("The %1 entries hold").arg(m_entries.Count());
    // Worked texts: 60 to 64 gives "LEDs 60 to 63 are new", 60 to 59 gives "cut LED 59", and 60 to
    // 50 gives "cut LEDs 50 to 59".
    const QString keep =
        grows ? QStringLiteral("Yes: pad every frame with black, LEDs %1 to %2 are new.")
                    .arg(before)
                    .arg(after - 1)
        : after == before - 1
            ? QStringLiteral("Yes: cut LED %1 from every frame.").arg(after)
            : QStringLiteral("Yes: cut LEDs %1 to %2 from every frame.").arg(after).arg(before - 1);
    const QString stretch =
        QStringLiteral("No: %1 every frame along the strip (each LED takes the color of the nearest one).")
            .arg(grows ? QStringLiteral("stretch") : QStringLiteral("squeeze"));
    const int answer = m_msgBox->ShowMsg(
        QStringLiteral("%1 frames of %2 LEDs. Change to %3 LEDs?\r\n%4\r\n%5\r\nClose: keep %2 LEDs.")
            .arg(entries)
            .arg(before)
            .arg(after)
            .arg(keep, stretch),
        MsgKind::Confirmation, QStringLiteral("LED COUNT"), MsgButton::Yes | MsgButton::No | MsgButton::Close,
        false, QString());
    // Any answer other than Yes or No, such as Close, puts the old count back; ApplySetting always
    // sets ConfigChanged, so the flag is saved and restored around it.
    if (answer != MsgResult::Yes && answer != MsgResult::No) {
        const bool configChanged = ConfigChanged; // nothing changed
        ApplySetting(SettingCommand::Setting::LedCount, before);
        ConfigChanged = configChanged;
        return;
    }
    // Yes keeps the existing LEDs and pads or cuts; No stretches or squeezes each frame.
    PushEntryStep(
        new LedCountCommand(*this, before, after, answer == MsgResult::Yes ? LedFit::Keep : LedFit::Stretch));
}

void MainWindow::ShowLedCount(int leds) {
    // Shows the count without pushing a step, because ApplySetting blocks the spin box's signals.
    ApplySetting(SettingCommand::Setting::LedCount, leds);
}

// Undo and redo apply values through this method. Each control's signals are blocked so that
// SettingChanged is not reached and no new step is pushed, and the m_shown field is updated so
// that the next user change records the right previous value.
void MainWindow::ApplySetting(SettingCommand::Setting setting, const QVariant& value) {
    using Setting = SettingCommand::Setting;
    switch (setting) {
    case Setting::Autostart: {
        const QSignalBlocker blocker(AutoStartCheck);
        AutoStartCheck->setChecked(value.toBool());
        SavedAutostart = value.toBool();
        break;
    }
    case Setting::Port: {
        const QSignalBlocker blocker(PortCombo);
        const QString port = value.toString();
        int index = PortCombo->findText(port, Qt::MatchExactly | Qt::MatchCaseSensitive);
        // A port no longer listed is appended so that the restored value can be shown; an empty
        // port leaves the index at -1, which clears the selection.
        if (index < 0 && !port.isEmpty()) { // the port went from the list since
            PortCombo->addItem(port);
            index = PortCombo->count() - 1;
        }
        PortCombo->setCurrentIndex(index);
        m_shownPort = port;
        break;
    }
    case Setting::LedCount: {
        const QSignalBlocker blocker(LedCountSpin);
        LedCountSpin->setValue(value.toInt());
        m_shownLedCount = value.toInt();
        StripFollowsLedCount();
        break;
    }
    case Setting::ColorOrder: {
        const QSignalBlocker blocker(ColorOrderCombo);
        ColorOrderCombo->setCurrentIndex(value.toInt());
        m_shownColorOrder = value.toInt();
        break;
    }
    }
    ConfigChanged = true;
}
