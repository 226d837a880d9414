#pragma once

#include "model/FileInfo.h"
#include "model/FrameStore.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <functional>

class QWidget;

// An entry's editor window as the main window drives it. The window is a hidden top-level window owned
// by the main window; deleting it hides it first, which saves a modified animation.
class EntryEditor {
public:
    virtual ~EntryEditor() = default;

    virtual QWidget* Window() = 0;
    // Takes the entry, builds its file path from the host's workspace folder and loads or creates the file;
    // reports its own file errors. Without a file and with `framesIfMissing` (.TP2 bytes), holds those
    // frames unsaved instead of creating black ones.
    virtual void OpenEntry(const FileInfo& info, const QByteArray* framesIfMissing = nullptr) = 0;
    // The entry's live record (parameters as edited).
    virtual FileInfo Info() const = 0;
    // Colour codes of the four custom colour panels.
    virtual std::array<int, 4> CustomColors() const = 0;
    virtual void SetCustomColors(const std::array<int, 4>& colors) = 0;
    // Writes the animation file; reports its own errors. True when nothing is left to write. A write
    // marks the step it wrote as saved, so undoing past it counts as a change the next save writes.
    virtual bool SaveFile() = 0;
    // Why the entry's file cannot be used as it is ("... is not a regular file", "... holds no
    // animation frame ...", "... holds frames of 60 LEDs ..."); empty when it can.
    virtual QString FileProblem() const { return {}; }
    // The file is refused for good (a link out of the workspace, a special file): it is never created
    // or written, and the editor does not open.
    virtual bool FileRefused() const { return false; }
    // The file holds no frame this editor can read (the player passes such an entry over).
    virtual bool FileUnreadable() const { return false; }
    // The frames changed since they were last written (a failed write leaves them changed).
    virtual bool IsModified() const = 0;
    // Writes the frames to another file (a recovery copy); returns the error text, empty when written.
    virtual QString SaveCopy(const QString& path) const = 0;
    // Forgets the changes: hiding or deleting the window no longer writes them.
    virtual void DiscardChanges() = 0;
    // The host's live-output choices changed (the network targets); the editor's list follows.
    virtual void OutputChoicesChanged() = 0;
    // Frames the animation holds now, saved or not; 0 for a file the player passes over (refused or
    // unreadable).
    virtual int FrameCount() const { return 0; }
    // The frames the animation holds now, for converting them to another LED count; null for a file the
    // player passes over (refused or unreadable) and for one holding more LEDs than the grid shows, whose
    // hidden LEDs only the file has (such a file is left as it is).
    virtual const FrameStore* Frames() const { return nullptr; }
    // The workspace's LED count changed: `frames` (of the new count) become the animation; returns the
    // frames it held. They count as unsaved, and the editor's history starts again with them (none of its
    // steps fits the other count); undoing the change is the main window's step.
    virtual FrameStore ExchangeFrames(FrameStore frames);
    // The workspace's layout changed (EditorHost::Layout); the editor's views of the LEDs follow it.
    virtual void LayoutChanged() {}
    // The workspace's LED type or supply changed (EditorHost::Power).
    virtual void PowerChanged() {}
    // `changed` runs whenever the frames or the parameters may have changed (what they draw from the supply
    // follows).
    virtual void WatchFrames(std::function<void()> changed) { (void)changed; }
    // `changed` runs whenever FrameCount() may have changed (the editor's views of the count follow).
    virtual void WatchFrameCount(std::function<void()> changed) { (void)changed; }
};

class EditorHost;

// The program's editor window for an entry, owned by `owner` (hidden, a top-level window).
EntryEditor* CreateEditor(EditorHost& host, QWidget* owner);
