#include "workspace/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "workspace/IntText.h"

void TIniFile::Open(const QString& path) {
    m_path = path;
    m_open = true;
    m_error.clear();
    ReadFile();
}

void TIniFile::Close() {
    m_open = false;
    m_path.clear();
    m_image.Clear();
    m_stampExists = false;
    m_stampSize = -1;
    m_stampTime = QDateTime();
}

void TIniFile::ReadFile() {
    QFile file(m_path);
    if (file.open(QIODevice::ReadOnly))
        m_image = TIniImage::Parse(Decode(file.readAll(), m_encoding));
    else
        m_image.Clear();
    RememberStamp();
}

void TIniFile::RememberStamp() {
    const QFileInfo info(m_path);
    m_stampExists = info.exists();
    m_stampTime = m_stampExists ? info.lastModified() : QDateTime();
    m_stampSize = m_stampExists ? info.size() : -1;
}

void TIniFile::ReloadIfChanged() {
    if (!m_open || !m_reloadOnChange)
        return;
    const QFileInfo info(m_path);
    const bool exists = info.exists();
    if (exists == m_stampExists &&
        (!exists || (info.lastModified() == m_stampTime && info.size() == m_stampSize)))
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

bool TIniFile::Save(bool createFolder) {
    m_error.clear();
    if (!m_open || m_path.isEmpty()) {
        m_error = QStringLiteral("No file name");
        return false;
    }
    const QFileInfo info(m_path);
    if (createFolder && !info.absoluteDir().exists() && !QDir().mkpath(info.absolutePath())) {
        m_error =
            QStringLiteral("Unable to create folder %1").arg(QDir::toNativeSeparators(info.absolutePath()));
        return false;
    }
    // Unbuffered: a write that falls short shows in write()'s result. Through the buffer, a short
    // write happening in commit()'s final flush would go unnoticed and commit the truncated file.
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        m_error = file.errorString();
        return false;
    }
    const QByteArray bytes = Encode(m_image.ToText(), m_encoding);
    if (file.write(bytes) != bytes.size()) {
        m_error = file.errorString();
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        m_error = file.errorString();
        return false;
    }
    RememberStamp();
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
