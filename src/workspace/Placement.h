#pragma once

#include "workspace/IniImage.h"

#include <QList>
#include <QRect>
#include <QSize>
#include <QString>

#include <array>
#include <optional>

class IniFile;

// Main window placement as stored in section "Main" of the application settings file.
// Positions follow the stored convention: NormPos is left, top, right, bottom with right and
// bottom exclusive; MinMaxPos is minimized x, y, then maximized x, y.
struct WindowPlacement {
    int FormVersion = 0;
    int ShowCmd = 1;
    int Flags = 0;
    int PixelsPerInch = 96;
    std::array<int, 4> MinMaxPos{-1, -1, -1, -1};
    std::array<int, 4> NormPos{0, 0, 0, 0};
};

// What a settings file holds; anything missing or malformed is empty.
struct StoredPlacement {
    std::optional<int> FormVersion;
    std::optional<int> ShowCmd;
    std::optional<int> Flags;
    std::optional<int> PixelsPerInch;
    std::optional<std::array<int, 4>> MinMaxPos;
    std::optional<std::array<int, 4>> NormPos;
};

enum class ShowState { Keep, Normal, Minimized, Maximized };

struct RestoreDecision {
    bool ApplyPosition = false;              // move the window's frame to Position (its size stays)
    QPoint Position;                         // NormPos left, top: where the frame's top-left goes
    std::optional<QPoint> MinimizedPosition; // MinMaxPos x, y, only with ApplyPosition
    ShowState State = ShowState::Keep;
};

// "(<width>x<height>)": appended to MinMaxPos and NormPos for the desktop size at that moment.
QString PlacementSizeSuffix(QSize desktop);
// "%d,%d,%d,%d".
QString FormatFour(const std::array<int, 4>& values);
// Exactly four integer fields, else empty.
std::optional<std::array<int, 4>> ParseFour(const QString& text);

// Writes the keys of section "Main" in their fixed order: FormVersion, ShowCmd, Flags, PixelsPerInch,
// MinMaxPos<suffix>, MinMaxPos, NormPos<suffix>, NormPos. Existing keys are replaced in place.
void WritePlacement(IniImage& ini, const WindowPlacement& placement, QSize desktop);
// Same, as one write of the file (a single flush in AutoFlush mode).
void WritePlacement(IniFile& ini, const WindowPlacement& placement, QSize desktop);

// Reads section "Main": MinMaxPos and NormPos from the key with the current size suffix if it exists,
// else from the plain key.
StoredPlacement ReadPlacement(const IniImage& ini, QSize desktop);

// Show command to window state: 1, 5, 9 normal; 2, 6, 7 minimized; 3 maximized; others keep.
ShowState ShowStateFromCmd(int showCmd);

// The restore decision. Nothing is restored when FormVersion (default 0) is negative. The position is
// applied only when NormPos exists, the stored pixels per inch (default: current) equal `currentPpi`,
// left < right, and both the top-left point and (right - 1, bottom - 1) lie on one of `screens`.
// The show state applies independently of the position.
RestoreDecision DecideRestore(const StoredPlacement& stored, int currentPpi, const QList<QRect>& screens);

// NormPos holds the frame, and a restore hands the platform the frame's position before the window
// exists. A platform that put the client area there instead (it knew no frame yet) leaves the frame
// higher and further left by its margins, and the window would creep by them at every start. Once the
// window is framed (`frame` and `client` its geometry now), this is where the client area goes so the
// frame lies at `wanted`; nothing when the frame lies there already, or when the client area is not at
// `wanted` (the window has been placed otherwise since).
std::optional<QPoint> FrameCorrection(QPoint wanted, const QRect& frame, const QRect& client);
