/*
 * Supplies the main window's EntryEditor as the program's editor window. A class derives from both
 * EditorWindow and EntryEditor, and its overrides forward to the window; CreateEditor returns an
 * instance of it. The main window reaches the editor only through EntryEditor.
 */
#include "app/EntryEditor.h"

#include "editor/EditorWindow.h"

#include <utility>

namespace {

class EntryEditorWindow : public EditorWindow, public EntryEditor {
public:
    EntryEditorWindow(EditorHost& host, QWidget* owner) : EditorWindow(host, owner) {
        // Made a top-level window although it has an owner widget.
        setWindowFlag(Qt::Window, true);
    }
    QWidget* Window() override { return this; }
    void OpenEntry(const FileInfo& info, const QByteArray* framesIfMissing) override {
        EditorWindow::OpenEntry(info, framesIfMissing);
    }
    FileInfo Info() const override { return EditorWindow::Info(); }
    std::array<int, 4> CustomColors() const override { return EditorWindow::CustomColors(); }
    void SetCustomColors(const std::array<int, 4>& colors) override { EditorWindow::SetCustomColors(colors); }
    bool SaveFile() override { return EditorWindow::SaveFile(); }
    QString FileProblem() const override { return EditorWindow::FileProblem(); }
    bool FileRefused() const override { return EditorWindow::FileRefused(); }
    bool FileUnreadable() const override { return EditorWindow::FileUnreadable(); }
    bool IsModified() const override { return EditorWindow::IsModified(); }
    QString SaveCopy(const QString& path) const override { return EditorWindow::TrySaveTo(path); }
    void DiscardChanges() override { Document().MarkSaved(); }
    void OutputChoicesChanged() override { EditorWindow::OutputChoicesChanged(); }
    // Refused and unreadable files count 0 frames, so the player passes them over.
    int FrameCount() const override { return FileRefused() || FileUnreadable() ? 0 : Store().FrameCount(); }
    // Any file problem, not only a refused or unreadable file, withholds the frames, so a change
    // of LED count leaves that entry as it is.
    const FrameStore* Frames() const override { return FileProblem().isEmpty() ? &Store() : nullptr; }
    FrameStore ExchangeFrames(FrameStore frames) override {
        return EditorWindow::ExchangeFrames(std::move(frames));
    }
    void LayoutChanged() override { EditorWindow::LayoutChanged(); }
    void PowerChanged() override { EditorWindow::PowerChanged(); }
    // The connections use this window as their context, so they end when the window is deleted.
    void WatchFrames(std::function<void()> changed) override {
        connect(&Document(), &AnimationDocument::changed, this, [changed] { changed(); });
        connect(&Document(), &AnimationDocument::frameCountChanged, this, [changed] { changed(); });
        connect(&Document(), &AnimationDocument::parametersChanged, this, [changed] { changed(); });
    }
    void WatchFrameCount(std::function<void()> changed) override {
        connect(&Document(), &AnimationDocument::frameCountChanged, this, [changed] { changed(); });
    }
};

} // namespace

// The default holds no frames and hands the given frames straight back.
FrameStore EntryEditor::ExchangeFrames(FrameStore frames) {
    return frames;
}

EntryEditor* CreateEditor(EditorHost& host, QWidget* owner) {
    return new EntryEditorWindow(host, owner);
}
