// Main window: undo and redo of the entry list and the player settings.
#include "app/uMain.h"

#include "dialogs/uMessageBox.h"
#include "model/Errors.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>
#include <QToolButton>
#include <QTreeWidget>
#include <QUndoStack>

// Undo and redo share one stack for entry and setting steps, limited to EntryUndoLimit steps.
void TMain::BuildUndo() {
    m_entryUndo = new QUndoStack(this);
    m_entryUndo->setUndoLimit(EntryUndoLimit);

    // The platform's keys, and Ctrl+Shift+Z for redo wherever the platform names another.
    UndoAction = new QAction(QStringLiteral("Undo"), this);
    UndoAction->setObjectName(QStringLiteral("UndoAction"));
    UndoAction->setShortcuts(QKeySequence::Undo);
    QList<QKeySequence> redoKeys = QKeySequence::keyBindings(QKeySequence::Redo);
    // Ctrl+Shift+Z is added only when the platform's redo keys lack it, so no key is bound twice.
    if (!redoKeys.contains(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)))
        redoKeys << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z);
    RedoAction = new QAction(QStringLiteral("Redo"), this);
    RedoAction->setObjectName(QStringLiteral("RedoAction"));
    RedoAction->setShortcuts(redoKeys);
    for (QAction* action : {UndoAction, RedoAction}) {
        // WindowShortcut lets the keys work in any widget of the main window.
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
    }
    connect(UndoAction, &QAction::triggered, this, &TMain::UndoEntryStep);
    connect(RedoAction, &QAction::triggered, this, &TMain::RedoEntryStep);

    // Each button takes its action as default action, so it follows that action's enabled state,
    // text and tooltip.
    const auto button = [this](QAction* action, const QString& name) {
        auto* b = new QToolButton(this);
        b->setObjectName(name);
        b->setDefaultAction(action);
        b->setAccessibleName(action->text());
        return b;
    };
    ButUndo = button(UndoAction, QStringLiteral("ButUndo"));
    ButRedo = button(RedoAction, QStringLiteral("ButRedo"));

    using TSetting = TSettingCommand::TSetting;
    // The port and colour order use activated, which fires only on the user's choice. valueChanged
    // also fires on setValue from code, and SettingChanged drops those calls.
    connect(cbPort, &QComboBox::activated, this,
            [this] { SettingChanged(TSetting::Port, cbPort->currentText()); });
    connect(edLedCount, &QSpinBox::valueChanged, this,
            [this](int value) { SettingChanged(TSetting::LedCount, value); });
    connect(cbColorOrder, &QComboBox::activated, this,
            [this](int index) { SettingChanged(TSetting::ColorOrder, index); });

    // Index and clean changes both refresh the enabled states and tooltips.
    connect(m_entryUndo, &QUndoStack::indexChanged, this, &TMain::UpdateUndoControls);
    connect(m_entryUndo, &QUndoStack::cleanChanged, this, &TMain::UpdateUndoControls);
    UpdateUndoControls();
}

void TMain::UpdateUndoControls() {
    // Steps apply only to a workspace open for writing, never while it loads or saves.
    const bool active = m_workspaceWritable && !m_busy;
    UndoAction->setEnabled(active && m_entryUndo->canUndo());
    RedoAction->setEnabled(active && m_entryUndo->canRedo());
    // Tooltips name the next step even while the actions are disabled.
    UndoAction->setToolTip(m_entryUndo->canUndo() ? QStringLiteral("Undo ") + m_entryUndo->undoText()
                                                  : QStringLiteral("Nothing to undo"));
    RedoAction->setToolTip(m_entryUndo->canRedo() ? QStringLiteral("Redo ") + m_entryUndo->redoText()
                                                  : QStringLiteral("Nothing to redo"));
}

// The same conditions that enable the action are checked again here, since the slot can also be
// called directly.
void TMain::UndoEntryStep() {
    if (m_workspaceWritable && !m_busy && m_entryUndo->canUndo())
        m_entryUndo->undo();
}

void TMain::RedoEntryStep() {
    if (m_workspaceWritable && !m_busy && m_entryUndo->canRedo())
        m_entryUndo->redo();
}

void TMain::RestoreEntry(int row, const TFileInfo& info, const std::array<int, 4>& colors,
                         const QByteArray* framesIfMissing) {
    // When AddEntry throws, the error is reported and the colours are not set. The row is selected
    // either way.
    RunReportingFileErrors(*m_msgBox, [&] {
        IEntryEditor* editor = AddEntry(info, row, framesIfMissing);
        editor->SetCustomColors(colors);
    });
    SelectEntry(row);
}

void TMain::ReportFileProblem(const QString& message) {
    ReportFileError(*m_msgBox, message);
}

void TMain::DropEntry(int row) {
    RemoveEntries(row);
}

// A row that does not exist does nothing. Signals are blocked while the selection changes, so
// FileListSelectItem runs exactly once, by hand, to update the buttons.
void TMain::SelectEntry(int row) {
    QTreeWidgetItem* item = FileList->topLevelItem(row);
    if (item == nullptr)
        return;
    const QSignalBlocker blocker(FileList);
    FileList->clearSelection();
    FileList->setCurrentItem(item);
    item->setSelected(true);
    FileListSelectItem();
}

void TMain::EntryListChanged() {
    ConfigChanged = true;
    UpdateWorkspaceControls();
}

// Each step's earlier value is worked out here. For autostart it is the negation of the new value,
// since a checkbox has two states. The other settings swap the new value into the shown copy,
// which is updated even while not writable. For example, LED count 60 → 90 gives before 60, and
// m_shownLedCount becomes 90.
void TMain::SettingChanged(TSettingCommand::TSetting setting, const QVariant& value) {
    using TSetting = TSettingCommand::TSetting;
    QVariant before;
    switch (setting) {
    case TSetting::Autostart:
        before = !value.toBool();
        break;
    case TSetting::Port:
        before = std::exchange(m_shownPort, value.toString());
        break;
    case TSetting::LedCount:
        before = std::exchange(m_shownLedCount, value.toInt());
        break;
    case TSetting::ColorOrder:
        before = std::exchange(m_shownColorOrder, value.toInt());
        break;
    }
    // Values set while a workspace loads or is reset are not the user's steps.
    if (!m_workspaceWritable || before == value)
        return;
    // The command applies values through ApplySetting in both directions.
    PushEntryStep(new TSettingCommand(setting, before, value,
                                      [this](TSetting s, const QVariant& v) { ApplySetting(s, v); }));
}

// Signals are blocked so that applying an undo or redo does not reach SettingChanged and push
// another step. The shown copies are updated so the next change gets the right earlier value.
void TMain::ApplySetting(TSettingCommand::TSetting setting, const QVariant& value) {
    using TSetting = TSettingCommand::TSetting;
    switch (setting) {
    case TSetting::Autostart: {
        const QSignalBlocker blocker(chkAutoStart);
        chkAutoStart->setChecked(value.toBool());
        SavedAutostart = value.toBool();
        break;
    }
    case TSetting::Port: {
        const QSignalBlocker blocker(cbPort);
        const QString port = value.toString();
        int index = cbPort->findText(port, Qt::MatchExactly | Qt::MatchCaseSensitive);
        // A port that is no longer listed is added back so it can be selected again. An empty port
        // leaves index -1, so nothing is selected.
        if (index < 0 && !port.isEmpty()) { // the port went from the list since
            cbPort->addItem(port);
            index = cbPort->count() - 1;
        }
        cbPort->setCurrentIndex(index);
        m_shownPort = port;
        break;
    }
    case TSetting::LedCount: {
        const QSignalBlocker blocker(edLedCount);
        edLedCount->setValue(value.toInt());
        m_shownLedCount = value.toInt();
        break;
    }
    case TSetting::ColorOrder: {
        const QSignalBlocker blocker(cbColorOrder);
        cbColorOrder->setCurrentIndex(value.toInt());
        m_shownColorOrder = value.toInt();
        break;
    }
    }
    // Every applied step marks the configuration as changed, so the next save writes it.
    ConfigChanged = true;
}
