#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// In-memory image of an INI text: sections and, within each, their lines in file order.
//
// Reading: every line is trimmed of blanks and control characters; blank lines and lines starting
// with ";" are dropped; "[name]" starts a section (name trimmed); in other lines the first "=" splits
// key and value (both trimmed); lines before the first section are dropped. A line without "=" is
// kept verbatim in its section but is not a key.
// Lookup of sections and keys ignores case; with duplicates the first one wins.
// Writing: an existing key is replaced in place, a new key is appended to its section, a new
// section is appended at the end. ToText() renders CR LF line ends and a blank line after every section.
class IniImage {
public:
    static IniImage Parse(const QString& text);
    QString ToText() const;

    QString ReadString(const QString& section, const QString& key, const QString& defaultValue) const;
    void WriteString(const QString& section, const QString& key, const QString& value);
    bool HasKey(const QString& section, const QString& key) const;

    // Key names of the first section of that name, in file order, each name once.
    QStringList SectionKeys(const QString& section) const;
    // Section names in file order.
    QStringList Sections() const;
    bool HasSection(const QString& section) const;
    // Removes every section whose name begins with `prefix`.
    void EraseSection(const QString& section);
    void Clear();
    bool IsEmpty() const { return m_sections.empty(); }

private:
    struct IniLine {
        QString Key;
        QString Value;
        bool IsPair = true; // false: a line without "=", kept as Key verbatim
    };
    struct Section {
        QString Name;
        std::vector<IniLine> Lines;
    };

    const Section* FindSection(const QString& name) const;
    Section* FindSection(const QString& name);
    static const IniLine* FindLine(const Section& section, const QString& key);

    std::vector<Section> m_sections;
};
