/*
 * Supplies the allocator backend for FrameStore's cell vector and FrameStore's operations on it.
 * The cells are stored one frame after another, so cell (frame, led) sits at frame * m_leds + led.
 * The LED count is kept in 0..256 and the frame count is never below 1. Out-of-range accesses
 * return EmptyCell, do nothing, or return nullptr instead of touching memory.
 */
#include "model/FrameStore.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace {
constexpr std::size_t HugePage = std::size_t(2) << 20;
}

void* AllocateCellMemory(std::size_t bytes) {
    void* p = nullptr;
    // Only blocks of at least 4 MiB take this path. The size is rounded up to a multiple of the 2
    // MiB alignment, as aligned_alloc requires, so 5 MiB becomes 6 MiB.
    if (bytes >= 2 * HugePage) {
        const std::size_t rounded = (bytes + HugePage - 1) / HugePage * HugePage;
        p = std::aligned_alloc(HugePage, rounded);
#ifdef __linux__
        if (p != nullptr)
            ::madvise(p, rounded, MADV_HUGEPAGE); // a hint; without huge pages it still works
#endif
    } else {
        // A zero-byte request gets 1 byte, so a null result can only mean failure.
        p = std::malloc(bytes == 0 ? 1 : bytes);
    }
    if (p == nullptr)
        throw std::bad_alloc();
    return p;
}

void FreeCellMemory(void* p) noexcept {
    std::free(p);
}

// m_leds and m_frames are initialised before m_cells, as declared, so the vector is sized from the
// clamped values.
FrameStore::FrameStore(int leds, int frames)
    : m_leds(std::clamp(leds, 0, 256)), m_frames(std::max(frames, 1)),
      m_cells(static_cast<std::size_t>(m_frames) * m_leds, EmptyCell) {}

void FrameStore::SetLedCount(int leds) {
    leds = std::clamp(leds, 0, 256);
    // The whole vector is refilled with empty cells, because old cells would land at the wrong
    // index once the row width changes.
    m_cells.assign(static_cast<std::size_t>(m_frames) * leds, EmptyCell);
    m_leds = leds;
}

void FrameStore::SetFrameCount(int frames) {
    frames = std::max(frames, 1);
    // Resize first: if it throws, the store stays as it was.
    m_cells.resize(static_cast<std::size_t>(frames) * m_leds, EmptyCell);
    m_frames = frames;
}

void FrameStore::Reserve(int frames) {
    if (frames > m_frames)
        m_cells.reserve(static_cast<std::size_t>(frames) * m_leds);
}

FrameStore::Cell FrameStore::At(int frame, int led) const {
    if (frame < 0 || frame >= m_frames || led < 0 || led >= m_leds)
        return EmptyCell;
    return m_cells[static_cast<std::size_t>(frame) * m_leds + led];
}

void FrameStore::Set(int frame, int led, Cell cell) {
    if (frame < 0 || frame >= m_frames || led < 0 || led >= m_leds)
        return;
    m_cells[static_cast<std::size_t>(frame) * m_leds + led] = cell;
}

const FrameStore::Cell* FrameStore::Frame(int frame) const {
    if (frame < 0 || frame >= m_frames)
        return nullptr;
    return m_cells.data() + static_cast<std::size_t>(frame) * m_leds;
}

FrameStore::Cell* FrameStore::Frame(int frame) {
    if (frame < 0 || frame >= m_frames)
        return nullptr;
    return m_cells.data() + static_cast<std::size_t>(frame) * m_leds;
}

void FrameStore::InsertFrames(int at, int count) {
    if (count <= 0)
        return;
    at = std::clamp(at, 0, m_frames);
    const auto pos = m_cells.begin() + static_cast<std::ptrdiff_t>(at) * m_leds;
    m_cells.insert(pos, static_cast<std::size_t>(count) * m_leds, EmptyCell);
    m_frames += count;
}

int FrameStore::RemoveFrames(int at, int count) {
    if (count <= 0 || at < 0 || at >= m_frames)
        return 0;
    // Removing frame `at` repeatedly stops when one frame is left (that frame is then the old last one).
    const int n = std::min({count, m_frames - at, m_frames - 1});
    // n is 0 when a single frame is left.
    if (n <= 0)
        return 0;
    const auto first = m_cells.begin() + static_cast<std::ptrdiff_t>(at) * m_leds;
    m_cells.erase(first, first + static_cast<std::ptrdiff_t>(n) * m_leds);
    m_frames -= n;
    return n;
}

void FrameStore::FillFrames(int first, int last, Cell cell) {
    first = std::max(first, 0);
    last = std::min(last, m_frames - 1);
    if (first > last)
        return;
    // The end iterator is last + 1 frames in, so frame `last` is included.
    std::fill(m_cells.begin() + static_cast<std::ptrdiff_t>(first) * m_leds,
              m_cells.begin() + static_cast<std::ptrdiff_t>(last + 1) * m_leds, cell);
}
