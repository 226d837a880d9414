#pragma once

#include "model/SafeFile.h"
#include "workspace/IniImage.h"

#include <QString>

#include <functional>

// A IniImage bound to a file. The whole file is held in memory and written back as a whole.
//
// Modes:
//  - ReloadOnChange: before each read or write the file is read again if its modification time
//    (or size) differs from when it was last read or written. Off: the image read by Open() is
//    the one written back, whatever happened to the file meanwhile.
//  - AutoFlush: every write is saved at once; a failing save is silent (ErrorString() tells why).
// The application settings file uses both modes with UTF-8; the player configuration uses neither,
// with Latin-1.
//
// The file is read and written under the rules of SafeFile.h: only a regular file of at most
// MaxFileBytes is read; a file that was refused or could not be read is never written (ReadError()
// says why). With ConfineToFolder a symbolic link is followed only to a regular file inside the file's
// own folder. Without ReloadOnChange, Save() refuses when the file changed on disk since it was read
// or written (ChangedOnDisk()), unless told to overwrite.
class IniFile {
public:
    enum class TextEncoding { Latin1, Utf8 };

    // Largest file read: a configuration or settings file is a few kilobytes.
    static constexpr qint64 MaxFileBytes = qint64(4) << 20;

    IniFile() = default;
    IniFile(TextEncoding encoding, bool autoFlush, bool reloadOnChange)
        : m_encoding(encoding), m_autoFlush(autoFlush), m_reloadOnChange(reloadOnChange) {}

    // Binds to `path` and reads it; a missing or unreadable file gives an empty image.
    void Open(const QString& path);
    // Unbinds and drops the image without writing it.
    void Close();
    bool IsOpen() const { return m_open; }
    QString Path() const { return m_path; }

    TextEncoding Encoding() const { return m_encoding; }
    void SetEncoding(TextEncoding encoding) { m_encoding = encoding; }
    bool AutoFlush() const { return m_autoFlush; }
    void SetAutoFlush(bool on) { m_autoFlush = on; }
    bool ReloadOnChange() const { return m_reloadOnChange; }
    void SetReloadOnChange(bool on) { m_reloadOnChange = on; }
    bool ConfineToFolder() const { return m_confine; }
    void SetConfineToFolder(bool on) { m_confine = on; }
    // Why the file was not read (refused, too large, unreadable), naming it; empty when it was read or
    // is missing.
    QString ReadError() const { return m_readError; }

    QString ReadString(const QString& section, const QString& key, const QString& defaultValue);
    int ReadInteger(const QString& section, const QString& key, int defaultValue);
    void WriteString(const QString& section, const QString& key, const QString& value);
    void WriteInteger(const QString& section, const QString& key, int value);
    QStringList SectionKeys(const QString& section);
    bool HasSection(const QString& section);

    // Runs `edit` on the image as one write: one reload check before, one flush after (AutoFlush).
    void Update(const std::function<void(IniImage&)>& edit);
    // The current image (after the reload check).
    const IniImage& Image();
    // Replaces the image without touching the file (no flush).
    void SetImage(const IniImage& image) { m_image = image; }

    // Writes the whole image to the file atomically. With createFolder the file's folder is created
    // first if it is missing. On failure returns false, leaves the old file intact and sets ErrorString();
    // ChangedOnDisk() tells when the file changed behind our back (overwriteChanged writes anyway).
    bool Save(bool createFolder = false, bool overwriteChanged = false);
    QString ErrorString() const { return m_error; }
    bool ChangedOnDisk() const { return m_changedOnDisk; }

    // The file's bytes for the image's text in this file's encoding, and back.
    static QByteArray Encode(const QString& text, TextEncoding encoding);
    static QString Decode(const QByteArray& bytes, TextEncoding encoding);

private:
    void ReloadIfChanged();
    void ReadFile();
    void FlushIfAuto();
    QString ConfineFolder() const;

    TextEncoding m_encoding = TextEncoding::Utf8;
    bool m_autoFlush = false;
    bool m_reloadOnChange = false;
    bool m_confine = false;
    bool m_open = false;
    QString m_path;
    IniImage m_image;
    FileStamp m_stamp;
    QString m_error;
    QString m_readError;
    bool m_changedOnDisk = false;
};
