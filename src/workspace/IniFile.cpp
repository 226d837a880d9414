/*
 * Binds an IniImage to a path. Open reads the file through ReadRegularFile, and reads and writes
 * then go to the image after an optional reload check. Save writes the whole text back through
 * WriteFileSafely. The stamp of the last read or successful save is kept to detect outside
 * changes. A read failure is kept apart from the general error, so Save keeps refusing until a
 * later read succeeds. Encode and Decode convert between text and bytes in Latin-1 or UTF-8.
 */
#include "workspace/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "workspace/IntText.h"

void IniFile::Open(const QString& path) {
    m_path = path;
    m_open = true;
    // The error is cleared first, so that after Open it reports only this read's failure; ReadFile
    // sets it again when reading fails.
    m_error.clear();
    m_changedOnDisk = false;
    ReadFile();
}

void IniFile::Close() {
    m_open = false;
    m_path.clear();
    m_image.Clear();
    m_stamp = FileStamp();
    m_readError.clear();
    m_changedOnDisk = false;
}

QString IniFile::ConfineFolder() const {
    // With confinement on, both reading and writing are limited to the absolute folder of the
    // bound file.
    return m_confine ? QFileInfo(m_path).absolutePath() : QString();
}

void IniFile::ReadFile() {
    const ReadResult read = ReadRegularFile(m_path, MaxFileBytes, ConfineFolder());
    m_readError = read.Error;
    if (!read.Error.isEmpty())
        m_error = read.Error;
    // On failure the image is emptied and the stamp is taken straight from the path. A later
    // ReloadIfChanged then compares against the file as it is now and rereads only when it
    // changes.
    m_image = read.Error.isEmpty() ? IniImage::Parse(Decode(read.Bytes, m_encoding)) : IniImage();
    m_stamp = read.Error.isEmpty() ? read.Stamp : StampOf(m_path);
}

void IniFile::ReloadIfChanged() {
    if (!m_open || !m_reloadOnChange)
        return;
    // A read happens only when the stamp differs from the one kept at the last read or successful
    // save.
    if (StampOf(m_path) == m_stamp)
        return;
    ReadFile();
}

void IniFile::FlushIfAuto() {
    if (m_open && m_autoFlush)
        Save();
}

QString IniFile::ReadString(const QString& section, const QString& key, const QString& defaultValue) {
    ReloadIfChanged();
    return m_image.ReadString(section, key, defaultValue);
}

int IniFile::ReadInteger(const QString& section, const QString& key, int defaultValue) {
    // A missing key gives empty text, which ParseInt rejects, so the default applies; "$1F" gives
    // 31.
    return StrToIntDef(ReadString(section, key, QString()), defaultValue);
}

void IniFile::WriteString(const QString& section, const QString& key, const QString& value) {
    ReloadIfChanged();
    m_image.WriteString(section, key, value);
    FlushIfAuto();
}

void IniFile::WriteInteger(const QString& section, const QString& key, int value) {
    WriteString(section, key, QString::number(value));
}

QStringList IniFile::SectionKeys(const QString& section) {
    ReloadIfChanged();
    return m_image.SectionKeys(section);
}

bool IniFile::HasSection(const QString& section) {
    ReloadIfChanged();
    return m_image.HasSection(section);
}

void IniFile::Update(const std::function<void(IniImage&)>& edit) {
    ReloadIfChanged();
    // `edit` runs on the freshly reloaded image. Without AutoFlush its changes stay in memory
    // until Save.
    edit(m_image);
    FlushIfAuto();
}

const IniImage& IniFile::Image() {
    ReloadIfChanged();
    return m_image;
}

bool IniFile::Save(bool createFolder, bool overwriteChanged) {
    m_error.clear();
    // Both results are reset on each call, so they describe this save only.
    m_changedOnDisk = false;
    if (!m_open || m_path.isEmpty()) {
        m_error = QStringLiteral("No file name");
        return false;
    }
    if (!m_readError.isEmpty()) {
        // Never replace a file that was not read: it was refused, or its content would be lost.
        m_error = m_readError;
        return false;
    }
    const QFileInfo info(m_path);
    if (createFolder && !info.absoluteDir().exists() && !QDir().mkpath(info.absolutePath())) {
        m_error =
            QStringLiteral("Unable to create folder %1").arg(QDir::toNativeSeparators(info.absolutePath()));
        return false;
    }
    // With ReloadOnChange the image already follows the disk, so no stamp is compared. Otherwise
    // the kept stamp is passed, unless overwriteChanged asks to write anyway.
    const bool checkStamp = !m_reloadOnChange && !overwriteChanged;
    FileStamp written;
    m_error = WriteFileSafely(m_path, Encode(m_image.ToText(), m_encoding), ConfineFolder(),
                              checkStamp ? &m_stamp : nullptr, &m_changedOnDisk, &written);
    if (!m_error.isEmpty())
        return false;
    // Keeping the stamp of our own write stops the next reload check from reading that write back.
    m_stamp = written;
    return true;
}

QByteArray IniFile::Encode(const QString& text, TextEncoding encoding) {
    return encoding == TextEncoding::Latin1 ? text.toLatin1() : text.toUtf8();
}

QString IniFile::Decode(const QByteArray& bytes, TextEncoding encoding) {
    if (encoding == TextEncoding::Latin1)
        return QString::fromLatin1(bytes);
    QByteArrayView view(bytes);
    // The UTF-8 byte order mark is dropped. TrimBlanks does not remove it, so a first line such as
    // "[Main]" would otherwise not start with "[" and its section would be lost.
    if (view.startsWith("\xEF\xBB\xBF"))
        view = view.sliced(3);
    return QString::fromUtf8(view);
}
