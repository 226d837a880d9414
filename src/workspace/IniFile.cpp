#include "workspace/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "workspace/IntText.h"

void TIniFile::Open(const QString& path) {
    m_path = path;
    m_open = true;
    m_error.clear();
    m_changedOnDisk = false;
    ReadFile();
}

void TIniFile::Close() {
    m_open = false;
    m_path.clear();
    m_image.Clear();
    m_stamp = TFileStamp();
    m_readError.clear();
    m_changedOnDisk = false;
}

QString TIniFile::ConfineFolder() const {
    return m_confine ? QFileInfo(m_path).absolutePath() : QString();
}

void TIniFile::ReadFile() {
    const TReadResult read = ReadRegularFile(m_path, MaxFileBytes, ConfineFolder());
    m_readError = read.Error;
    if (!read.Error.isEmpty())
        m_error = read.Error;
    m_image = read.Error.isEmpty() ? TIniImage::Parse(Decode(read.Bytes, m_encoding)) : TIniImage();
    m_stamp = read.Error.isEmpty() ? read.Stamp : StampOf(m_path);
}

void TIniFile::ReloadIfChanged() {
    if (!m_open || !m_reloadOnChange)
        return;
    if (StampOf(m_path) == m_stamp)
        return;
    ReadFile();
}

void TIniFile::FlushIfAuto() {
    if (m_open && m_autoFlush)
        Save();
}

QString TIniFile::ReadString(const QString& section, const QString& key, const QString& defaultValue) {
    ReloadIfChanged();
    return m_image.ReadString(section, key, defaultValue);
}

int TIniFile::ReadInteger(const QString& section, const QString& key, int defaultValue) {
    return StrToIntDef(ReadString(section, key, QString()), defaultValue);
}

void TIniFile::WriteString(const QString& section, const QString& key, const QString& value) {
    ReloadIfChanged();
    m_image.WriteString(section, key, value);
    FlushIfAuto();
}

void TIniFile::WriteInteger(const QString& section, const QString& key, int value) {
    WriteString(section, key, QString::number(value));
}

QStringList TIniFile::SectionKeys(const QString& section) {
    ReloadIfChanged();
    return m_image.SectionKeys(section);
}

bool TIniFile::HasSection(const QString& section) {
    ReloadIfChanged();
    return m_image.HasSection(section);
}

void TIniFile::Update(const std::function<void(TIniImage&)>& edit) {
    ReloadIfChanged();
    edit(m_image);
    FlushIfAuto();
}

const TIniImage& TIniFile::Image() {
    ReloadIfChanged();
    return m_image;
}

bool TIniFile::Save(bool createFolder, bool overwriteChanged) {
    m_error.clear();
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
    const bool checkStamp = !m_reloadOnChange && !overwriteChanged;
    TFileStamp written;
    m_error = WriteFileSafely(m_path, Encode(m_image.ToText(), m_encoding), ConfineFolder(),
                              checkStamp ? &m_stamp : nullptr, &m_changedOnDisk, &written);
    if (!m_error.isEmpty())
        return false;
    m_stamp = written;
    return true;
}

QByteArray TIniFile::Encode(const QString& text, TEncoding encoding) {
    return encoding == TEncoding::Latin1 ? text.toLatin1() : text.toUtf8();
}

QString TIniFile::Decode(const QByteArray& bytes, TEncoding encoding) {
    if (encoding == TEncoding::Latin1)
        return QString::fromLatin1(bytes);
    QByteArrayView view(bytes);
    if (view.startsWith("\xEF\xBB\xBF"))
        view = view.sliced(3);
    return QString::fromUtf8(view);
}
