#include "app/EntryEditor.h"

#include "editor/uFileForm.h"

namespace {

class TEntryFileForm : public TFileForm, public IEntryEditor {
public:
    TEntryFileForm(IEditorHost& host, QWidget* owner) : TFileForm(host, owner) {
        setWindowFlag(Qt::Window, true);
    }
    QWidget* Window() override { return this; }
    void OpenEntry(const TFileInfo& info, const QByteArray* framesIfMissing) override {
        TFileForm::OpenEntry(info, framesIfMissing);
    }
    TFileInfo Info() const override { return TFileForm::Info(); }
    std::array<int, 4> CustomColors() const override { return TFileForm::CustomColors(); }
    void SetCustomColors(const std::array<int, 4>& colors) override { TFileForm::SetCustomColors(colors); }
    bool SaveFile() override { return TFileForm::SaveFile(); }
    QString FileProblem() const override { return TFileForm::FileProblem(); }
    bool FileRefused() const override { return TFileForm::FileRefused(); }
    bool FileUnreadable() const override { return TFileForm::FileUnreadable(); }
    bool IsModified() const override { return TFileForm::IsModified(); }
    QString SaveCopy(const QString& path) const override { return TFileForm::TrySaveTo(path); }
    void DiscardChanges() override { Document().MarkSaved(); }
    void OutputChoicesChanged() override { TFileForm::OutputChoicesChanged(); }
    int FrameCount() const override { return FileRefused() || FileUnreadable() ? 0 : Store().FrameCount(); }
    void WatchFrameCount(std::function<void()> changed) override {
        connect(&Document(), &TAnimationDocument::frameCountChanged, this, [changed] { changed(); });
    }
};

} // namespace

IEntryEditor* CreateEditor(IEditorHost& host, QWidget* owner) {
    return new TEntryFileForm(host, owner);
}
