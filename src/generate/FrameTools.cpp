/*
 * Reworks frames in place on a FrameStore: reversing, mirroring, shifting in space or in time,
 * scaling brightness and replacing a colour, plus copying, filling and pasting rectangles and a
 * text form for copied blocks. Each range tool first clips first..last with Clip, then walks the
 * frames through Frame() pointers or At/Set and reports whether any cell really differed.
 * Rectangles pass through Normalized in the same way. BlockToText and BlockFromText share one
 * layout (top LED on the first line, frames across) and the colour syntax of Generate::ParseColor.
 */
#include "FrameTools.h"

#include "generate/Generators.h"
#include "model/Levels.h"
#include "model/Quantize.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace FrameTools {

namespace {

using Cell = FrameStore::Cell;

// The defaults give Count() 0, an empty range.
struct IndexRange {
    int First = 0;
    int Last = -1;
    int Count() const { return Last - First + 1; }
};

// Either bound may be the larger, and the result is clipped: (9, 2) on a 5-frame store gives 2..4.
// A range wholly outside, such as (10, 12), gives First 10 and Last 4, so the loops do not run.
IndexRange Clip(const FrameStore& store, int first, int last) {
    return {std::max(std::min(first, last), 0), std::min(std::max(first, last), store.FrameCount() - 1)};
}

// A remainder that is never negative: Wrap(-1, 5) = ((-1 % 5) + 5) % 5 = 4. size must be above 0.
int Wrap(long long value, int size) {
    return int(((value % size) + size) % size);
}

} // namespace

bool Reverse(FrameStore& store, int first, int last) {
    const IndexRange r = Clip(store, first, last);
    const int leds = store.LedCount();
    bool changed = false;
    // Pairs are swapped from both ends inward, so the middle frame of an odd count stays where it
    // is.
    for (int a = r.First, b = r.Last; a < b; ++a, --b) {
        Cell* x = store.Frame(a);
        Cell* y = store.Frame(b);
        // Once changed is true, the || skips the remaining comparisons.
        changed = changed || !std::equal(x, x + leds, y);
        std::swap_ranges(x, x + leds, y);
    }
    return changed;
}

bool Mirror(FrameStore& store, int first, int last) {
    const IndexRange r = Clip(store, first, last);
    bool changed = false;
    for (int f = r.First; f <= r.Last; ++f) {
        Cell* cells = store.Frame(f);
        for (int i = 0, j = store.LedCount() - 1; i < j; ++i, --j) {
            changed = changed || cells[i] != cells[j];
            std::swap(cells[i], cells[j]);
        }
    }
    return changed;
}

bool ShiftLeds(FrameStore& store, int first, int last, int k, bool wrap) {
    const IndexRange r = Clip(store, first, last);
    const int leds = store.LedCount();
    if (leds == 0 || r.Count() <= 0)
        return false;
    bool changed = false;
    // The frame is copied first, so every read sees the cells as they were before this frame was
    // rewritten.
    std::vector<Cell> old(std::size_t(leds), 0);
    for (int f = r.First; f <= r.Last; ++f) {
        Cell* cells = store.Frame(f);
        std::copy_n(cells, leds, old.begin());
        for (int i = 0; i < leds; ++i) {
            // LED i takes the cell of LED i-k: with k = 2, LED 5 gets the old LED 3, a move up.
            // With wrap on 10 LEDs, LED 0 reads from -2, which wraps to 8.
            const long long from = (long long)i - k;
            Cell c = FrameStore::BlackCell();
            if (wrap)
                c = old[std::size_t(Wrap(from, leds))];
            else if (from >= 0 && from < leds)
                c = old[std::size_t(from)];
            changed = changed || c != cells[i];
            cells[i] = c;
        }
    }
    return changed;
}

bool ShiftTime(FrameStore& store, int first, int last, int k) {
    const IndexRange r = Clip(store, first, last);
    const int n = r.Count();
    // A single frame or a zero step cannot move anything.
    if (n <= 1 || k == 0)
        return false;
    bool changed = false;
    std::vector<Cell> old(std::size_t(n), 0);
    for (int i = 0; i < store.LedCount(); ++i) {
        for (int f = 0; f < n; ++f)
            old[std::size_t(f)] = store.At(r.First + f, i);
        // With n = 4 and k = 1, LED 5 gets delay 5 mod 4 = 1: frame f takes old frame f-1, and
        // frame 0 takes old frame 3.
        const int delay = Wrap((long long)i * k, n);
        if (delay == 0)
            continue;
        for (int f = 0; f < n; ++f) {
            const Cell c = old[std::size_t(Wrap((long long)f - delay, n))];
            // Compared with the saved column, because the store is overwritten as the loop runs.
            changed = changed || c != old[std::size_t(f)];
            store.Set(r.First + f, i, c);
        }
    }
    return changed;
}

bool ScaleBrightness(FrameStore& store, int first, int last, int percent) {
    const IndexRange r = Clip(store, first, last);
    // percent is clamped to 0..1000, so scale runs from 0 to 10.
    const float scale = float(std::clamp(percent, 0, 1000)) / 100.f;
    // The new level of each old level, quantised in full precision by the shared rule.
    float light[16 * 3] = {};
    for (int l = 0; l < 16; ++l)
        light[l * 3] = std::min(255.f, float(OutputLevels[l]) * scale);
    FrameStore levels(16, 1);
    QuantizeFrames(light, 1, 16, DitherMode::None, levels);
    int map[16];
    for (int l = 0; l < 16; ++l)
        map[l] = FrameStore::Red(levels.At(0, l));
    bool changed = false;
    for (int f = r.First; f <= r.Last; ++f) {
        Cell* cells = store.Frame(f);
        for (int i = 0; i < store.LedCount(); ++i) {
            const Cell c = cells[i];
            // Empty cells are skipped, so scaling never turns them into black.
            if (FrameStore::IsEmpty(c))
                continue;
            const Cell n = FrameStore::MakeCell(map[FrameStore::Red(c)], map[FrameStore::Green(c)],
                                                map[FrameStore::Blue(c)]);
            changed = changed || n != c;
            cells[i] = n;
        }
    }
    return changed;
}

bool ReplaceColor(FrameStore& store, int first, int last, int from, int to) {
    const IndexRange r = Clip(store, first, last);
    // to is a 12-bit code and is split into its three levels.
    const Cell replacement = FrameStore::MakeCell(CodeRed(to), CodeGreen(to), CodeBlue(to));
    bool changed = false;
    for (int f = r.First; f <= r.Last; ++f) {
        Cell* cells = store.Frame(f);
        for (int i = 0; i < store.LedCount(); ++i)
            if (FrameStore::Code(cells[i]) == (from & 0xFFF) && cells[i] != replacement) {
                cells[i] = replacement;
                changed = true;
            }
    }
    return changed;
}

// Corners may come in any order and are clipped: frames (7, 2) on a 5-frame store give 2..4.
CellArea Normalized(const FrameStore& store, int frameA, int ledA, int frameB, int ledB) {
    CellArea rect;
    rect.FirstFrame = std::max(std::min(frameA, frameB), 0);
    rect.LastFrame = std::min(std::max(frameA, frameB), store.FrameCount() - 1);
    rect.FirstLed = std::max(std::min(ledA, ledB), 0);
    rect.LastLed = std::min(std::max(ledA, ledB), store.LedCount() - 1);
    return rect;
}

CellBlock CopyRect(const FrameStore& store, const CellArea& rect) {
    // The area's own fields are normalised again, so a reversed or out-of-range area still copies
    // the right cells.
    const CellArea r = Normalized(store, rect.FirstFrame, rect.FirstLed, rect.LastFrame, rect.LastLed);
    CellBlock block;
    if (r.IsEmpty())
        return block;
    block.Frames = r.LastFrame - r.FirstFrame + 1;
    block.Leds = r.LastLed - r.FirstLed + 1;
    // Cells are pushed frame after frame, LEDs inside, matching CellBlock::At's index frame * Leds
    // + led.
    block.Cells.reserve(std::size_t(block.Frames) * block.Leds);
    for (int f = r.FirstFrame; f <= r.LastFrame; ++f)
        for (int i = r.FirstLed; i <= r.LastLed; ++i)
            block.Cells.push_back(store.At(f, i));
    return block;
}

bool FillRect(FrameStore& store, const CellArea& rect, FrameStore::Cell cell) {
    const CellArea r = Normalized(store, rect.FirstFrame, rect.FirstLed, rect.LastFrame, rect.LastLed);
    bool changed = false;
    for (int f = r.FirstFrame; f <= r.LastFrame && !r.IsEmpty(); ++f)
        for (int i = r.FirstLed; i <= r.LastLed; ++i)
            if (store.At(f, i) != cell) {
                store.Set(f, i, cell);
                changed = true;
            }
    return changed;
}

bool PasteBlock(FrameStore& store, const CellBlock& block, int frame, int topLed) {
    bool changed = false;
    // topLed is the block's top row: a 3-LED block pasted at topLed 10 covers LEDs 8..10, with the
    // block's LED 0 at 8.
    const int bottom = topLed - (block.Leds - 1);
    for (int f = 0; f < block.Frames; ++f) {
        // Computed in long long so frame + f cannot overflow. Cells beyond the store are skipped
        // one by one, so a paste can land partly.
        const long long target = (long long)frame + f;
        if (target < 0 || target >= store.FrameCount())
            continue;
        for (int i = 0; i < block.Leds; ++i) {
            const long long led = (long long)bottom + i;
            if (led < 0 || led >= store.LedCount())
                continue;
            const Cell c = block.At(f, i);
            if (store.At(int(target), int(led)) != c) {
                store.Set(int(target), int(led), c);
                changed = true;
            }
        }
    }
    return changed;
}

QString BlockToText(const CellBlock& block) {
    QString text;
    // Estimated as four characters per cell (three digits and a separator) plus a newline per
    // line.
    text.reserve(block.Frames * block.Leds * 4 + block.Leds);
    // Lines run from the top LED down to match the grid.
    for (int i = block.Leds - 1; i >= 0; --i) {
        for (int f = 0; f < block.Frames; ++f) {
            if (f > 0)
                text += QLatin1Char(' ');
            const Cell c = block.At(f, i);
            text += FrameStore::IsEmpty(c)
                        ? QStringLiteral("---")
                        : QStringLiteral("%1").arg(FrameStore::Code(c), 3, 16, QLatin1Char('0')).toUpper();
        }
        text += QLatin1Char('\n');
    }
    return text;
}

std::optional<CellBlock> BlockFromText(const QString& text) {
    std::vector<std::vector<Cell>> rows;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        // simplified() folds runs of blanks into one, so any spacing works, and blank lines give
        // no tokens.
        const QStringList tokens = line.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (tokens.isEmpty())
            continue;
        // Checked before a line is added, so a 257th non-blank line is refused.
        if (rows.size() >= 256 || tokens.size() > 65535)
            return std::nullopt;
        std::vector<Cell> row;
        row.reserve(std::size_t(tokens.size()));
        for (const QString& token : tokens) {
            if (token == QLatin1String("---")) {
                row.push_back(FrameStore::EmptyCell);
                continue;
            }
            const int code = Generate::ParseColor(token);
            if (code < 0)
                return std::nullopt;
            row.push_back(FrameStore::MakeCell(CodeRed(code), CodeGreen(code), CodeBlue(code)));
        }
        // Every line must hold as many cells as the first.
        if (!rows.empty() && row.size() != rows.front().size())
            return std::nullopt;
        rows.push_back(std::move(row));
    }
    if (rows.empty())
        return std::nullopt;
    CellBlock block;
    block.Leds = int(rows.size());
    block.Frames = int(rows.front().size());
    block.Cells.resize(std::size_t(block.Frames) * block.Leds);
    for (int r = 0; r < block.Leds; ++r) {
        const int led = block.Leds - 1 - r; // the first line is the top LED
        for (int f = 0; f < block.Frames; ++f)
            block.Cells[std::size_t(f) * block.Leds + led] = rows[std::size_t(r)][std::size_t(f)];
    }
    return block;
}

} // namespace FrameTools
