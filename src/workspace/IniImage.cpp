/*
 * Parses INI text into an ordered vector of sections, each holding its lines, and renders it back.
 * Lookups scan linearly, ignore case and take the first match. Later duplicate sections or keys
 * are therefore kept by ToText but never read or changed, except by EraseSection, which removes
 * every section whose name matches ignoring case. Lines without "=" survive a round trip; comments
 * and blank lines do not.
 */
#include "workspace/IniImage.h"

#include <QSet>

#include <algorithm>

namespace {

// Trims blanks and control characters (codes up to 32) from both ends.
QString TrimBlanks(const QString& text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    // Codes up to 32 cover the space, tab, CR, LF and the other control characters, so " \tKey =
    // 1" becomes "Key = 1".
    while (first < last && text.at(first).unicode() <= 32)
        ++first;
    while (last > first && text.at(last - 1).unicode() <= 32)
        --last;
    return text.mid(first, last - first);
}

bool SameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

IniImage IniImage::Parse(const QString& text) {
    IniImage image;
    Section* current = nullptr;
    qsizetype pos = 0;
    const qsizetype size = text.size();
    while (pos < size) {
        qsizetype end = pos;
        while (end < size && text.at(end) != u'\r' && text.at(end) != u'\n')
            ++end;
        const QString line = TrimBlanks(text.mid(pos, end - pos));
        pos = end;
        // CR LF, a lone CR and a lone LF each end one line, so "a\r\nb" gives two lines with no
        // blank line between them.
        if (pos < size && text.at(pos) == u'\r') {
            ++pos;
            if (pos < size && text.at(pos) == u'\n')
                ++pos;
        } else if (pos < size) {
            ++pos;
        }

        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        // "[ Main ]" gives the section "Main"; "[]" gives a section with an empty name.
        if (line.startsWith(u'[') && line.endsWith(u']') && line.size() >= 2) {
            image.m_sections.push_back(Section{TrimBlanks(line.mid(1, line.size() - 2)), {}});
            // push_back may move earlier sections, but `current` is reset here to the new last
            // element, so it never points at a moved one.
            current = &image.m_sections.back();
            continue;
        }
        // Lines before the first section have no section to belong to and are dropped.
        if (!current)
            continue;
        // Only the first "=" splits the line: "a=b=c" gives key "a" and value "b=c".
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            current->Lines.push_back(IniLine{line, QString(), false});
        else
            current->Lines.push_back(IniLine{TrimBlanks(line.left(eq)), TrimBlanks(line.mid(eq + 1)), true});
    }
    return image;
}

QString IniImage::ToText() const {
    const QString lineEnd = QStringLiteral("\r\n");
    QString out;
    for (const Section& section : m_sections) {
        out.append(u'[').append(section.Name).append(u']').append(lineEnd);
        for (const IniLine& line : section.Lines) {
            out.append(line.Key);
            if (line.IsPair)
                out.append(u'=').append(line.Value);
            out.append(lineEnd);
        }
        // Spacing is normalised: "Key = 1" is read back as "Key=1", and each section is followed
        // by one blank line.
        out.append(lineEnd);
    }
    return out;
}

const IniImage::Section* IniImage::FindSection(const QString& name) const {
    for (const Section& section : m_sections)
        if (SameName(section.Name, name))
            return &section;
    return nullptr;
}

IniImage::Section* IniImage::FindSection(const QString& name) {
    // The non-const overload reuses the const search; the cast only removes the constness added
    // for that call.
    return const_cast<Section*>(std::as_const(*this).FindSection(name));
}

const IniImage::IniLine* IniImage::FindLine(const Section& section, const QString& key) {
    for (const IniLine& line : section.Lines)
        if (line.IsPair && SameName(line.Key, key))
            return &line;
    return nullptr;
}

QString IniImage::ReadString(const QString& section, const QString& key, const QString& defaultValue) const {
    const Section* s = FindSection(section);
    if (!s)
        return defaultValue;
    const IniLine* line = FindLine(*s, key);
    return line ? line->Value : defaultValue;
}

bool IniImage::HasKey(const QString& section, const QString& key) const {
    const Section* s = FindSection(section);
    return s && FindLine(*s, key);
}

void IniImage::WriteString(const QString& section, const QString& key, const QString& value) {
    Section* s = FindSection(section);
    if (!s) {
        // A new section keeps the caller's spelling. `s` is taken from back() after push_back,
        // because the push may move the vector.
        m_sections.push_back(Section{section, {}});
        s = &m_sections.back();
    }
    // FindLine returns a const pointer, but the line belongs to a section reached through the
    // non-const `s`, so it may be changed.
    if (IniLine* line = const_cast<IniLine*>(FindLine(*s, key))) {
        line->Value = value;
        return;
    }
    s->Lines.push_back(IniLine{key, value, true});
}

QStringList IniImage::SectionKeys(const QString& section) const {
    QStringList keys;
    const Section* s = FindSection(section);
    if (!s)
        return keys;
    // Keys are compared case-folded and the first spelling is kept: "Port" and then "PORT" give
    // ["Port"].
    QSet<QString> seen;
    for (const IniLine& line : s->Lines) {
        if (!line.IsPair)
            continue;
        const QString folded = line.Key.toCaseFolded();
        if (seen.contains(folded))
            continue;
        seen.insert(folded);
        keys.append(line.Key);
    }
    return keys;
}

QStringList IniImage::Sections() const {
    QStringList names;
    for (const Section& section : m_sections)
        names.append(section.Name);
    return names;
}

bool IniImage::HasSection(const QString& section) const {
    return FindSection(section) != nullptr;
}

void IniImage::EraseSection(const QString& section) {
    std::erase_if(m_sections, [&](const Section& s) { return SameName(s.Name, section); });
}

void IniImage::Clear() {
    m_sections.clear();
}
