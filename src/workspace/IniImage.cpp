#include "workspace/IniImage.h"

#include <QSet>

#include <algorithm>

namespace {

// Trims blanks and control characters (codes up to 32) from both ends.
QString TrimBlanks(const QString& text) {
    qsizetype first = 0;
    qsizetype last = text.size();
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

TIniImage TIniImage::Parse(const QString& text) {
    TIniImage image;
    TSection* current = nullptr;
    qsizetype pos = 0;
    const qsizetype size = text.size();
    while (pos < size) {
        qsizetype end = pos;
        while (end < size && text.at(end) != u'\r' && text.at(end) != u'\n')
            ++end;
        const QString line = TrimBlanks(text.mid(pos, end - pos));
        pos = end;
        if (pos < size && text.at(pos) == u'\r') {
            ++pos;
            if (pos < size && text.at(pos) == u'\n')
                ++pos;
        } else if (pos < size) {
            ++pos;
        }

        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']') && line.size() >= 2) {
            image.m_sections.push_back(TSection{TrimBlanks(line.mid(1, line.size() - 2)), {}});
            current = &image.m_sections.back();
            continue;
        }
        if (!current)
            continue;
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            current->Lines.push_back(TLine{line, QString(), false});
        else
            current->Lines.push_back(TLine{TrimBlanks(line.left(eq)), TrimBlanks(line.mid(eq + 1)), true});
    }
    return image;
}

QString TIniImage::ToText() const {
    const QString lineEnd = QStringLiteral("\r\n");
    QString out;
    for (const TSection& section : m_sections) {
        out.append(u'[').append(section.Name).append(u']').append(lineEnd);
        for (const TLine& line : section.Lines) {
            out.append(line.Key);
            if (line.IsPair)
                out.append(u'=').append(line.Value);
            out.append(lineEnd);
        }
        out.append(lineEnd);
    }
    return out;
}

const TIniImage::TSection* TIniImage::FindSection(const QString& name) const {
    for (const TSection& section : m_sections)
        if (SameName(section.Name, name))
            return &section;
    return nullptr;
}

TIniImage::TSection* TIniImage::FindSection(const QString& name) {
    return const_cast<TSection*>(std::as_const(*this).FindSection(name));
}

const TIniImage::TLine* TIniImage::FindLine(const TSection& section, const QString& key) {
    for (const TLine& line : section.Lines)
        if (line.IsPair && SameName(line.Key, key))
            return &line;
    return nullptr;
}

QString TIniImage::ReadString(const QString& section, const QString& key, const QString& defaultValue) const {
    const TSection* s = FindSection(section);
    if (!s)
        return defaultValue;
    const TLine* line = FindLine(*s, key);
    return line ? line->Value : defaultValue;
}

bool TIniImage::HasKey(const QString& section, const QString& key) const {
    const TSection* s = FindSection(section);
    return s && FindLine(*s, key);
}

void TIniImage::WriteString(const QString& section, const QString& key, const QString& value) {
    TSection* s = FindSection(section);
    if (!s) {
        m_sections.push_back(TSection{section, {}});
        s = &m_sections.back();
    }
    if (TLine* line = const_cast<TLine*>(FindLine(*s, key))) {
        line->Value = value;
        return;
    }
    s->Lines.push_back(TLine{key, value, true});
}

QStringList TIniImage::SectionKeys(const QString& section) const {
    QStringList keys;
    const TSection* s = FindSection(section);
    if (!s)
        return keys;
    QSet<QString> seen;
    for (const TLine& line : s->Lines) {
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

QStringList TIniImage::Sections() const {
    QStringList names;
    for (const TSection& section : m_sections)
        names.append(section.Name);
    return names;
}

bool TIniImage::HasSection(const QString& section) const {
    return FindSection(section) != nullptr;
}

void TIniImage::EraseSection(const QString& section) {
    std::erase_if(m_sections, [&](const TSection& s) { return SameName(s.Name, section); });
}

void TIniImage::Clear() {
    m_sections.clear();
}
