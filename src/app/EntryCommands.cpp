/*
 * Implements the main window's undo steps for the entry list, player settings, LED count and
 * layout, and the helper that pushes them while bounding the history's memory. Each step is
 * wrapped in an EntryStackEntry before it reaches the QUndoStack, so PushEntryStep can take out
 * the newest steps, clear the stack and push them back without running them again. Steps whose
 * change is made before the push carry m_done, which makes their first redo do nothing. Steps
 * reach the window only through EntryListHost, by row.
 */
#include "app/EntryCommands.h"

#include "app/EntryEditor.h"
#include "layout/LayoutFile.h"
#include "model/Plural.h"
#include "model/SafeFile.h"
#include "model/Tp2File.h"
#include "workspace/EntryList.h"

#include <QDir>
#include <QFile>
#include <QUndoStack>

#include <memory>
#include <utility>
#include <vector>

namespace {

const QString& NameAt(EntryListHost& host, int row) {
    return host.Entries().At(row).FileName;
}

// What the QUndoStack holds: a step, kept apart from the stack's entry so that the history can be rebuilt
// without its oldest steps (QUndoStack drops steps only by count).
class EntryStackEntry : public QUndoCommand {
public:
    // `rebuilt`: the step is done already and is put back on a rebuilt stack without running.
    EntryStackEntry(std::unique_ptr<EntryListCommand> step, bool rebuilt)
        : QUndoCommand(step->text()), m_step(std::move(step)), m_rebuilt(rebuilt), m_skipRedo(rebuilt) {}

    // On a rebuilt stack, the push's redo only clears m_skipRedo, because the step's change is in
    // place already; later redos run the step. The text is read again each time because a step may
    // change it.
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
    // QUndoStack calls this only when the ids match and are not -1; the cast holds because every
    // entry comes through PushEntryStep. A rebuilt entry never merges, so a rebuilt stack keeps
    // one entry per kept step.
    bool mergeWith(const QUndoCommand* other) override {
        const auto* next = static_cast<const EntryStackEntry*>(other);
        if (next->m_rebuilt || !m_step->mergeWith(next->m_step.get()))
            return false;
        setText(m_step->text());
        return true;
    }

    const EntryListCommand& Step() const { return *m_step; }
    // Leaves the entry without a step; it is called only just before the stack is cleared.
    std::unique_ptr<EntryListCommand> Take() { return std::move(m_step); }

private:
    std::unique_ptr<EntryListCommand> m_step;
    bool m_rebuilt;
    bool m_skipRedo;
};

const EntryStackEntry& EntryAt(const QUndoStack& stack, int index) {
    return *static_cast<const EntryStackEntry*>(stack.command(index));
}

} // namespace

std::size_t EntryStepBytes(const QUndoStack& stack) {
    std::size_t bytes = 0;
    for (int i = 0; i < stack.count(); ++i)
        bytes += EntryAt(stack, i).Step().Bytes();
    return bytes;
}

void PushEntryStep(QUndoStack& stack, EntryListCommand* command, std::size_t byteBudget) {
    stack.push(new EntryStackEntry(std::unique_ptr<EntryListCommand>(command), false));
    // Right after a push the stack is at its top: what is dropped is history the user can no longer reach
    // by undoing the steps kept.
    const int count = stack.count();
    // With a single step nothing is dropped, so the newest one always stays; nothing is dropped
    // either when the stack is not at its top.
    if (count < 2 || stack.index() != count)
        return;
    std::size_t bytes = EntryStepBytes(stack);
    int drop = 0;
    // Drops from the oldest until the rest fit, never the newest: with a budget of 100 and steps
    // of 40, 50 and 30 bytes, the total of 120 loses the 40, 80 remain, and drop is 1.
    while (bytes > byteBudget && drop < count - 1) {
        bytes -= EntryAt(stack, drop).Step().Bytes();
        ++drop;
    }
    if (drop == 0)
        return;
    const int clean = stack.cleanIndex();
    // Kept steps move down by drop: a clean index of 3 with drop 1 becomes 2; a clean state among
    // the dropped steps can no longer be reached and becomes -1.
    const int newClean = clean >= drop ? clean - drop : -1;
    std::vector<std::unique_ptr<EntryListCommand>> kept;
    for (int i = drop; i < count; ++i)
        kept.push_back(const_cast<EntryStackEntry&>(EntryAt(stack, i)).Take());
    stack.clear();
    // Index 0 is the empty stack, so the clean state lies before the first kept step.
    if (newClean == 0)
        stack.setClean();
    for (std::size_t i = 0; i < kept.size(); ++i) {
        // Marked rebuilt so the push neither runs redo again nor merges the step into the one
        // before.
        stack.push(new EntryStackEntry(std::move(kept[i]), true));
        // After i + 1 pushes the stack index is i + 1, the position the clean state belonged to.
        if (newClean == static_cast<int>(i) + 1)
            stack.setClean();
    }
    // clear() leaves clean index 0; without resetClean, undoing every kept step would show the
    // workspace as saved.
    if (newClean < 0)
        stack.resetClean();
}

// Parameters and colours come from the entry's editor when it has one, else a default record and
// zero colours; the name and Enabled come from the list row. The path is cleared because the
// restored editor builds it from the workspace folder.
KeptEntry KeepEntry(EntryListHost& host, int row) {
    KeptEntry kept;
    const EntryRow& entry = host.Entries().At(row);
    if (const EntryEditor* editor = entry.Editor) {
        kept.Info = editor->Info();
        kept.Colors = editor->CustomColors();
    }
    kept.Info.FileName = entry.FileName;
    kept.Info.FilePath.clear();
    kept.Info.Enabled = entry.Enabled;
    return kept;
}

// ---- New and Copy

AddEntryCommand::AddEntryCommand(EntryListHost& host, int row, const QString& text)
    : m_host(host), m_row(row) {
    setText(text);
}

void AddEntryCommand::undo() {
    // The entry is kept before DropEntry, which writes unsaved frames to its file; redo reopens
    // that file.
    m_entry = KeepEntry(m_host, m_row);
    m_host.DropEntry(m_row);
    m_host.EntryListChanged();
}

void AddEntryCommand::redo() {
    // The push's redo finds the entry added already and only clears m_done.
    if (std::exchange(m_done, false))
        return;
    m_host.RestoreEntry(m_row, m_entry.Info, m_entry.Colors);
    m_host.EntryListChanged();
}

// ---- Delete

DeleteEntryCommand::DeleteEntryCommand(EntryListHost& host, int row, const KeptEntry& entry, bool fileDeleted,
                                       const QByteArray& fileBytes)
    : m_host(host), m_row(row), m_entry(entry), m_fileDeleted(fileDeleted), m_fileBytes(fileBytes) {
    m_fileBytes.squeeze(); // the step holds no more than the file's bytes
    setText(fileDeleted ? QStringLiteral("Delete entry %1 and its file").arg(entry.Info.FileName)
                        : QStringLiteral("Delete entry %1 (its file stays)").arg(entry.Info.FileName));
}

QString DeleteEntryCommand::FilePath() const {
    return m_host.EntryFolder() + QLatin1Char('/') + m_entry.Info.FileName;
}

void DeleteEntryCommand::undo() {
    const QByteArray* unwritten = nullptr;
    if (m_fileDeleted) {
        // The frames come back as they were when the file was deleted; nothing that exists is replaced.
        const QString path = FilePath();
        // The kept bytes are written only when no file of that name exists in any letter case;
        // otherwise the editor opens the file that is there.
        if (FindFileIgnoringCase(m_host.EntryFolder(), m_entry.Info.FileName).isEmpty()) {
            const QString error = WriteFileSafely(path, m_fileBytes, m_host.EntryFolder());
            if (!error.isEmpty()) {
                m_host.ReportFileProblem(
                    QStringLiteral("Error writing File!\r\n%1\r\nThe entry %2 is back with its frames, not "
                                   "saved yet: \"Save all\" writes them.")
                        .arg(error, m_entry.Info.FileName));
                // After a failed write the bytes go to RestoreEntry, so the editor holds those
                // frames unsaved instead of creating black ones.
                unwritten = &m_fileBytes;
            }
        }
    }
    m_host.RestoreEntry(m_row, m_entry.Info, m_entry.Colors, unwritten);
    m_host.EntryListChanged();
}

void DeleteEntryCommand::redo() {
    if (std::exchange(m_done, false))
        return;
    // The entry is kept again, since after an undo its editor may hold edited parameters and
    // colours.
    m_entry = KeepEntry(m_host, m_row);
    m_host.DropEntry(m_row); // an editor with changes writes them first
    if (m_fileDeleted) {
        const QString onDisk = FindFileIgnoringCase(m_host.EntryFolder(), m_entry.Info.FileName);
        if (!onDisk.isEmpty()) {
            const QString path = m_host.EntryFolder() + QLatin1Char('/') + onDisk;
            // At most MaxKeptFileBytes are read, so the bytes written back on undo are the file as
            // it was when deleted.
            const ReadResult read = ReadRegularFile(path, MaxKeptFileBytes, m_host.EntryFolder());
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

MoveEntryCommand::MoveEntryCommand(EntryListHost& host, int from, int to)
    : m_host(host), m_from(from), m_to(to) {
    setText(QStringLiteral("Move %1 %2")
                .arg(NameAt(host, from), to < from ? QStringLiteral("up") : QStringLiteral("down")));
}

void MoveEntryCommand::undo() {
    m_host.Entries().Move(m_to, m_from);
    m_host.SelectEntry(m_from);
    m_host.EntryListChanged();
}

void MoveEntryCommand::redo() {
    m_host.Entries().Move(m_from, m_to);
    m_host.SelectEntry(m_to);
    m_host.EntryListChanged();
}

// ---- Check boxes

SwitchEntryCommand::SwitchEntryCommand(EntryListHost& host, int row, bool enabled)
    : m_host(host), m_row(row), m_enabled(enabled) {
    setText(QStringLiteral("Switch %1 %2")
                .arg(NameAt(host, row), enabled ? QStringLiteral("on") : QStringLiteral("off")));
}

void SwitchEntryCommand::undo() {
    // Undo sets the opposite of m_enabled, so the step assumes the box held that value before.
    m_host.Entries().SetEnabled(m_row, !m_enabled);
    m_host.SelectEntry(m_row);
    m_host.EntryListChanged();
}

void SwitchEntryCommand::redo() {
    m_host.Entries().SetEnabled(m_row, m_enabled);
    m_host.EntryListChanged();
}

// ---- Player settings

SettingCommand::SettingCommand(Setting setting, const QVariant& before, const QVariant& after,
                               ApplySettingFn apply)
    : m_setting(setting), m_before(before), m_after(after), m_apply(std::move(apply)) {
    setText(Text(setting, after));
}

QString SettingCommand::Text(Setting setting, const QVariant& value) {
    switch (setting) {
    case Setting::Autostart:
        return value.toBool() ? QStringLiteral("Autostart on") : QStringLiteral("Autostart off");
    case Setting::Port:
        return QStringLiteral("Port %1").arg(value.toString());
    case Setting::LedCount:
        return QStringLiteral("LED count %1").arg(value.toInt());
    case Setting::ColorOrder:
        return QStringLiteral("Color order %1")
            .arg(value.toInt() == 1 ? QStringLiteral("RGB") : QStringLiteral("GRB"));
    }
    return {};
}

void SettingCommand::undo() {
    m_apply(m_setting, m_before);
}

void SettingCommand::redo() {
    // The setting is applied before the push, so the push's redo does nothing.
    if (std::exchange(m_done, false))
        return;
    m_apply(m_setting, m_after);
}

int SettingCommand::id() const {
    // A run of changes of the LED count (one per spin step) is one step; the others stay single.
    return m_setting == Setting::LedCount ? 1 : -1;
}

// Merging keeps this step's before value and takes the next one's after: 60 to 61, then 61 to 62,
// becomes one step from 60 to 62. The cast relies on id 1 being used by SettingCommand alone.
bool SettingCommand::mergeWith(const QUndoCommand* other) {
    const auto* next = static_cast<const SettingCommand*>(other);
    if (next->m_setting != m_setting)
        return false;
    m_after = next->m_after;
    setText(Text(m_setting, m_after));
    return true;
}

// ---- LED count of a workspace with entries

LedCountCommand::LedCountCommand(EntryListHost& host, int before, int after, LedFit fit)
    : m_host(host), m_before(before), m_after(after), m_fit(fit) {
    const bool grows = after > before;
    setText(
        QStringLiteral("LED count %1 (%2)")
            .arg(after)
            .arg(fit == LedFit::Stretch
                     ? (grows ? QStringLiteral("frames stretched") : QStringLiteral("frames squeezed"))
                     : (grows ? QStringLiteral("frames padded with black") : QStringLiteral("frames cut"))));
}

// Each redo fits the frames again from what the editors hold at that moment and keeps the
// originals by row; entries with no editor or no usable frames are skipped.
void LedCountCommand::redo() {
    m_host.ShowLedCount(m_after);
    m_kept.clear();
    const EntryList& entries = m_host.Entries();
    for (int row = 0; row < entries.Count(); ++row) {
        EntryEditor* editor = entries.At(row).Editor;
        const FrameStore* frames = editor ? editor->Frames() : nullptr;
        if (frames == nullptr)
            continue;
        // The conversion reads the current frames before ExchangeFrames replaces them; the
        // returned frames are shrunk so Bytes() counts only what they use.
        FrameStore before = editor->ExchangeFrames(ConvertLedCount(*frames, m_after, m_fit));
        before.ShrinkToFit();
        m_kept.push_back({row, std::move(before)});
    }
    m_host.EntryListChanged();
}

void LedCountCommand::undo() {
    m_host.ShowLedCount(m_before);
    const EntryList& entries = m_host.Entries();
    // Rows past the end of the list, or without an editor, are skipped; the kept frames are then
    // cleared, as the next redo keeps them again.
    for (const KeptFrames& kept : m_kept)
        if (kept.Row < entries.Count())
            if (EntryEditor* editor = entries.At(kept.Row).Editor)
                editor->ExchangeFrames(std::move(kept.Frames));
    m_kept.clear();
    m_host.EntryListChanged();
}

std::size_t LedCountCommand::Bytes() const {
    // Only a done step holds frames; after undo m_kept is empty and the step counts just its own
    // size.
    std::size_t bytes = sizeof(*this);
    for (const KeptFrames& kept : m_kept)
        bytes += sizeof(kept) + kept.Frames.CellBytes();
    return bytes;
}

// ---- The workspace's layout

LayoutCommand::LayoutCommand(EntryListHost& host, std::optional<QByteArray> beforeBytes,
                             const LedLayout& beforeShown, const LedLayout& after)
    : m_host(host), m_beforeBytes(std::move(beforeBytes)), m_beforeShown(beforeShown), m_after(after) {
    setText(QStringLiteral("Layout: %1").arg(Describe(after)));
}

QString LayoutCommand::Describe(const LedLayout& layout) {
    const QString leds = Plural(layout.LedCount(), "LED", "LEDs");
    switch (layout.Kind()) {
    case LedLayout::Category::Strip:
        return QStringLiteral("strip of %1").arg(leds);
    case LedLayout::Category::Ring:
        return QStringLiteral("ring of %1").arg(leds);
    case LedLayout::Category::Matrix:
        return QStringLiteral("matrix %1 x %2")
            .arg(layout.MatrixParameters().Width)
            .arg(layout.MatrixParameters().Height);
    case LedLayout::Category::Tiles:
        return QStringLiteral("%1, %2").arg(Plural(layout.TileList().size(), "tile", "tiles"), leds);
    // Custom leaves the switch and falls through to the last return.
    case LedLayout::Category::Custom:
        break;
    }
    return QStringLiteral("custom map of %1").arg(leds);
}

QString LayoutCommand::FilePath() const {
    return QDir(m_host.EntryFolder()).filePath(LayoutFile::FileName);
}

void LayoutCommand::undo() {
    QString error;
    // Undo writes the earlier file bytes back, or removes the file when there was none before; a
    // failure is reported, but the earlier layout is shown anyway.
    if (m_beforeBytes)
        error = WriteFileSafely(FilePath(), *m_beforeBytes, m_host.EntryFolder());
    else if (QFile file(FilePath()); file.exists() && !file.remove())
        error = QStringLiteral("%1 could not be removed: %2")
                    .arg(QDir::toNativeSeparators(FilePath()), file.errorString());
    if (!error.isEmpty())
        m_host.ReportFileProblem(
            error + QStringLiteral("\r\nThe layout file still holds the %1.").arg(Describe(m_after)));
    m_host.ShowLayout(m_beforeShown);
}

void LayoutCommand::redo() {
    // The push's redo skips writing because the file was written before the push; each later redo
    // writes m_after again.
    if (!std::exchange(m_done, false)) {
        const QString error = LayoutFile::Write(m_host.EntryFolder(), m_after);
        if (!error.isEmpty())
            m_host.ReportFileProblem(error);
    }
    m_host.ShowLayout(m_after);
}

std::size_t LayoutCommand::Bytes() const {
    // Only the kept file bytes count beyond the step's own size.
    return sizeof(*this) + (m_beforeBytes ? std::size_t(m_beforeBytes->capacity()) : 0);
}
