#include "app/EntryCommands.h"

#include "app/EntryEditor.h"
#include "model/SafeFile.h"
#include "model/Tp2File.h"
#include "workspace/EntryList.h"

#include <QFile>

namespace {

const QString& NameAt(IEntryListHost& host, int row) {
    return host.EntryList().At(row).FileName;
}

} // namespace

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
    setText(fileDeleted ? QStringLiteral("Delete entry %1 and its file").arg(entry.Info.FileName)
                        : QStringLiteral("Delete entry %1 (its file stays)").arg(entry.Info.FileName));
}

QString TDeleteEntryCommand::FilePath() const {
    return m_host.EntryFolder() + QLatin1Char('/') + m_entry.Info.FileName;
}

void TDeleteEntryCommand::undo() {
    if (m_fileDeleted) {
        // The frames come back as they were when the file was deleted; nothing that exists is replaced.
        const QString path = FilePath();
        if (FindFileIgnoringCase(m_host.EntryFolder(), m_entry.Info.FileName).isEmpty())
            WriteFileSafely(path, m_fileBytes, m_host.EntryFolder());
    }
    m_host.RestoreEntry(m_row, m_entry.Info, m_entry.Colors);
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
