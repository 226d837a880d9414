#pragma once

#include "model/Levels.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Cell memory. Large blocks are aligned to 2 MiB and offered to the kernel for huge pages, so
// filling a long animation does not take one page fault per 4 KiB. Throws std::bad_alloc.
void* AllocateCellMemory(std::size_t bytes);
void FreeCellMemory(void* p) noexcept;

template <typename T> struct CellAllocator {
    using value_type = T;
    CellAllocator() = default;
    template <typename U> CellAllocator(const CellAllocator<U>&) {}
    T* allocate(std::size_t n) { return static_cast<T*>(AllocateCellMemory(n * sizeof(T))); }
    void deallocate(T* p, std::size_t) noexcept { FreeCellMemory(p); }
    template <typename U> bool operator==(const CellAllocator<U>&) const { return true; }
};

// The frames of one animation: frame f (a grid column) holds one cell per LED.
// Cells are 16 bits: bit 15 says the cell was written, bits 0..11 hold the colour code
// (red*256 + green*16 + blue). An unwritten (empty) cell reads as black everywhere.
// Frames are stored one after the other, LED 0 first, so one frame is contiguous memory.
//
// Grid view: row 0 is the marker row and holds no colours; LED i is row LedCount() - i.
// There is always at least one frame.
class FrameStore {
public:
    using Cell = std::uint16_t;
    static constexpr Cell EmptyCell = 0;
    static constexpr Cell SetBit = 0x8000;

    // A new store: `leds` LEDs (0..256) and `frames` empty frames (at least 1).
    explicit FrameStore(int leds = 0, int frames = 5);

    int LedCount() const { return m_leds; }
    int RowCount() const { return m_leds + 1; }
    int FrameCount() const { return m_frames; }

    // Changes the LED count; every cell becomes empty, the frame count stays.
    void SetLedCount(int leds);
    // Grows (empty frames at the end) or shrinks (frames cut from the end) to `frames`, at least 1.
    void SetFrameCount(int frames);

    // Cell access by frame and LED; out-of-range reads give EmptyCell, out-of-range writes do nothing.
    Cell At(int frame, int led) const;
    void Set(int frame, int led, Cell cell);
    // Cell access by grid column and row (row 1..LedCount(); row 0 and others read empty).
    Cell AtRow(int column, int row) const { return At(column, m_leds - row); }
    void SetRow(int column, int row, Cell cell) {
        if (row >= 1)
            Set(column, m_leds - row, cell);
    }

    // The LedCount() cells of `frame`, LED 0 first; nullptr for a frame outside the store.
    const Cell* Frame(int frame) const;
    Cell* Frame(int frame);

    // Inserts `count` empty frames before `at` (at == FrameCount() appends). `at` is clamped to
    // 0..FrameCount().
    void InsertFrames(int at, int count);
    // Removes up to `count` frames starting at `at`, never the last remaining one: removing frame
    // `at` `count` times, where removing the only frame changes nothing. Frames beyond the end are ignored.
    // Returns the number of frames removed.
    int RemoveFrames(int at, int count);
    // Fills LED cells of frames [first, last] (clipped to the store) with `cell`.
    void FillFrames(int first, int last, Cell cell);

    // A written cell; levels outside 0..15 are clamped into it.
    static constexpr Cell MakeCell(int red, int green, int blue) {
        return static_cast<Cell>(SetBit | (ClampLevel(red) << 8) | (ClampLevel(green) << 4) |
                                 ClampLevel(blue));
    }
    static constexpr Cell BlackCell() { return MakeCell(0, 0, 0); }
    static constexpr bool IsEmpty(Cell c) { return (c & SetBit) == 0; }
    // Colour code of a cell; an empty cell is black (0).
    static constexpr int Code(Cell c) { return IsEmpty(c) ? 0 : (c & 0x0FFF); }
    static constexpr int Red(Cell c) { return (Code(c) >> 8) & 15; }
    static constexpr int Green(Cell c) { return (Code(c) >> 4) & 15; }
    static constexpr int Blue(Cell c) { return Code(c) & 15; }

    // Makes room for `frames` frames without changing the store, so appending frame by frame
    // does not over-allocate; ShrinkToFit() gives back what a reservation left unused.
    void Reserve(int frames);
    void ShrinkToFit() { m_cells.shrink_to_fit(); }

    // Bytes held by the cells (for memory figures).
    std::size_t CellBytes() const { return m_cells.capacity() * sizeof(Cell); }

private:
    int m_leds = 0;
    int m_frames = 0;
    std::vector<Cell, CellAllocator<Cell>> m_cells; // m_frames * m_leds
};
