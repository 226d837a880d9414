#include "app/EntryCommands.h"

#include "app/EntryEditor.h"
#include "model/SafeFile.h"
#include "model/Tp2File.h"
#include "workspace/EntryList.h"

#include <QFile>
#include <QUndoStack>

#include <memory>
#include <utility>
#include <vector>

namespace {

const QString& NameAt(IEntryListHost& host, int row) {
    return host.EntryList().At(row).FileName;
}

// What the QUndoStack holds: a step, kept apart from the stack's entry so that the history can be rebuilt
// without its oldest steps (QUndoStack drops steps only by count).
class TEntryStackEntry : public QUndoCommand {
public:
    // `rebuilt`: the step is done already and is put back on a rebuilt stack without running.
    TEntryStackEntry(std::unique_ptr<TEntryListCommand> step, bool rebuilt)
        : QUndoCommand(step->text()), m_step(std::move(step)), m_rebuilt(rebuilt), m_skipRedo(rebuilt) {}

    void redo() override {
        if (!std::exchange(m_skipRedo, false))
            m_step->redo();
        setText(m_step->text());
    }
    void undo() override {
        m_step->undo();
        setText(m_step->text());
    }
    int id() const override { return m_step->id(); }
    bool mergeWith(const QUndoCommand* other) override {
        const auto* next = static_cast<const TEntryStackEntry*>(other);
        if (next->m_rebuilt || !m_step->mergeWith(next->m_step.get()))
            return false;
        setText(m_step->text());
        return true;
    }

    const TEntryListCommand& Step() const { return *m_step; }
    std::unique_ptr<TEntryListCommand> Take() { return std::move(m_step); }

private:
    std::unique_ptr<TEntryListCommand> m_step;
    bool m_rebuilt;
    bool m_skipRedo;
};

const TEntryStackEntry& EntryAt(const QUndoStack& stack, int index) {
    return *static_cast<const TEntryStackEntry*>(stack.command(index));
}

} // namespace

std::size_t EntryStepBytes(const QUndoStack& stack) {
    std::size_t bytes = 0;
    for (int i = 0; i < stack.count(); ++i)
        bytes += EntryAt(stack, i).Step().Bytes();
    return bytes;
}

void PushEntryStep(QUndoStack& stack, TEntryListCommand* command, std::size_t byteBudget) {
    stack.push(new TEntryStackEntry(std::unique_ptr<TEntryListCommand>(command), false));
    // Right after a push the stack is at its top: what is dropped is history the user can no longer reach
    // by undoing the steps kept.
    const int count = stack.count();
    if (count < 2 || stack.index() != count)
        return;
    std::size_t bytes = EntryStepBytes(stack);
    int drop = 0;
    while (bytes > byteBudget && drop < count - 1) {
        bytes -= EntryAt(stack, drop).Step().Bytes();
        ++drop;
    }
    if (drop == 0)
        return;
    const int clean = stack.cleanIndex();
    const int newClean = clean >= drop ? clean - drop : -1;
    std::vector<std::unique_ptr<TEntryListCommand>> kept;
    for (int i = drop; i < count; ++i)
        kept.push_back(const_cast<TEntryStackEntry&>(EntryAt(stack, i)).Take());
    stack.clear();
    if (newClean == 0)
        stack.setClean();
    for (std::size_t i = 0; i < kept.size(); ++i) {
        stack.push(new TEntryStackEntry(std::move(kept[i]), true));
        if (newClean == static_cast<int>(i) + 1)
            stack.setClean();
    }
    if (newClean < 0)
        stack.resetClean();
}

TKeptEntry KeepEntry(IEntryListHost& host, int row) {
    TKeptEntry kept;
    const TEntryRow& entry = host.EntryList().At(row);
    if (const IEntryEditor* editor = entry.Editor) {
        kept.Info = editor->Info();
        kept.Colors = editor->CustomColors();
    }
    kept.Info.FileName = entry.FileName;
    kept.Info.FilePath.clear();
    kept.Info.Enabled = entry.Enabled;
    return kept;
}

// ---- New and Copy

TAddEntryCommand::TAddEntryCommand(IEntryListHost& host, int row, const QString& text)
    : m_host(host), m_row(row) {
    setText(text);
}

void TAddEntryCommand::undo() {
    m_entry = KeepEntry(m_host, m_row);
    m_host.DropEntry(m_row);
    m_host.EntryListChanged();
}

void TAddEntryCommand::redo() {
    if (std::exchange(m_done, false))
        return;
    m_host.RestoreEntry(m_row, m_entry.Info, m_entry.Colors);
    m_host.EntryListChanged();
}

// ---- Delete

TDeleteEntryCommand::TDeleteEntryCommand(IEntryListHost& host, int row, const TKeptEntry& entry,
                                         bool fileDeleted, const QByteArray& fileBytes)
    : m_host(host), m_row(row), m_entry(entry), m_fileDeleted(fileDeleted), m_fileBytes(fileBytes) {
    m_fileBytes.squeeze(); // the step holds no more than the file's bytes
    setText(fileDeleted ? QStringLiteral("Delete entry %1 and its file").arg(entry.Info.FileName)
                        : QStringLiteral("Delete entry %1 (its file stays)").arg(entry.Info.FileName));
}

QString TDeleteEntryCommand::FilePath() const {
    return m_host.EntryFolder() + QLatin1Char('/') + m_entry.Info.FileName;
}

void TDeleteEntryCommand::undo() {
    const QByteArray* unwritten = nullptr;
    if (m_fileDeleted) {
        // The frames come back as they were when the file was deleted; nothing that exists is replaced.
        const QString path = FilePath();
        if (FindFileIgnoringCase(m_host.EntryFolder(), m_entry.Info.FileName).isEmpty()) {
            const QString error = WriteFileSafely(path, m_fileBytes, m_host.EntryFolder());
            if (!error.isEmpty()) {
                m_host.ReportFileProblem(
                    QStringLiteral("Error writing File!\r\n%1\r\nThe entry %2 is back with its frames, not "
                                   "saved yet: \"Save all\" writes them.")
                        .arg(error, m_entry.Info.FileName));
                unwritten = &m_fileBytes;
            }
        }
    }
    m_host.RestoreEntry(m_row, m_entry.Info, m_entry.Colors, unwritten);
    m_host.EntryListChanged();
}

void TDeleteEntryCommand::redo() {
    if (std::exchange(m_done, false))
        return;
    m_entry = KeepEntry(m_host, m_row);
    m_host.DropEntry(m_row); // an editor with changes writes them first
    if (m_fileDeleted) {
        const QString onDisk = FindFileIgnoringCase(m_host.EntryFolder(), m_entry.Info.FileName);
        if (!onDisk.isEmpty()) {
            const QString path = m_host.EntryFolder() + QLatin1Char('/') + onDisk;
            const TReadResult read = ReadRegularFile(path, MaxKeptFileBytes, m_host.EntryFolder());
            if (read.Error.isEmpty()) { // a file that cannot be kept here is not deleted
                m_fileBytes = read.Bytes;
                m_fileBytes.squeeze();
                QFile::remove(path);
            }
        }
    }
    m_host.EntryListChanged();
}

// ---- Up and Down

TMoveEntryCommand::TMoveEntryCommand(IEntryListHost& host, int from, int to)
    : m_host(host), m_from(from), m_to(to) {
    setText(QStringLiteral("Move %1 %2")
                .arg(NameAt(host, from), to < from ? QStringLiteral("up") : QStringLiteral("down")));
}

void TMoveEntryCommand::undo() {
    m_host.EntryList().Move(m_to, m_from);
    m_host.SelectEntry(m_from);
    m_host.EntryListChanged();
}

void TMoveEntryCommand::redo() {
    m_host.EntryList().Move(m_from, m_to);
    m_host.SelectEntry(m_to);
    m_host.EntryListChanged();
}

// ---- Check boxes

TSwitchEntryCommand::TSwitchEntryCommand(IEntryListHost& host, int row, bool enabled)
    : m_host(host), m_row(row), m_enabled(enabled) {
    setText(QStringLiteral("Switch %1 %2")
                .arg(NameAt(host, row), enabled ? QStringLiteral("on") : QStringLiteral("off")));
}

void TSwitchEntryCommand::undo() {
    m_host.EntryList().SetEnabled(m_row, !m_enabled);
    m_host.SelectEntry(m_row);
    m_host.EntryListChanged();
}

void TSwitchEntryCommand::redo() {
    m_host.EntryList().SetEnabled(m_row, m_enabled);
    m_host.EntryListChanged();
}

// ---- Player settings

TSettingCommand::TSettingCommand(TSetting setting, const QVariant& before, const QVariant& after,
                                 TApply apply)
    : m_setting(setting), m_before(before), m_after(after), m_apply(std::move(apply)) {
    setText(Text(setting, after));
}

QString TSettingCommand::Text(TSetting setting, const QVariant& value) {
    switch (setting) {
    case TSetting::Autostart:
        return value.toBool() ? QStringLiteral("Autostart on") : QStringLiteral("Autostart off");
    case TSetting::Port:
        return QStringLiteral("Port %1").arg(value.toString());
    case TSetting::LedCount:
        return QStringLiteral("LED count %1").arg(value.toInt());
    case TSetting::ColorOrder:
        return QStringLiteral("Color order %1")
            .arg(value.toInt() == 1 ? QStringLiteral("RGB") : QStringLiteral("GRB"));
    }
    return {};
}

void TSettingCommand::undo() {
    m_apply(m_setting, m_before);
}

void TSettingCommand::redo() {
    if (std::exchange(m_done, false))
        return;
    m_apply(m_setting, m_after);
}

int TSettingCommand::id() const {
    // A run of changes of the LED count (one per spin step) is one step; the others stay single.
    return m_setting == TSetting::LedCount ? 1 : -1;
}

bool TSettingCommand::mergeWith(const QUndoCommand* other) {
    const auto* next = static_cast<const TSettingCommand*>(other);
    if (next->m_setting != m_setting)
        return false;
    m_after = next->m_after;
    setText(Text(m_setting, m_after));
    return true;
}
