#include "app/EntryEditor.h"

#include "editor/EditorHost.h"
#include "model/Errors.h"
#include "model/FrameStore.h"
#include "model/Tp2File.h"

#include <QWidget>

#ifdef KELVORN_HAVE_FILEFORM
#include "editor/uFileForm.h"
#endif

namespace {

#ifdef KELVORN_HAVE_FILEFORM

class TEntryFileForm : public TFileForm, public IEntryEditor {
public:
    TEntryFileForm(IEditorHost& host, QWidget* owner) : TFileForm(host, owner) {
        setWindowFlag(Qt::Window, true);
    }
    QWidget* Window() override { return this; }
    void OpenEntry(const TFileInfo& info) override { TFileForm::OpenEntry(info); }
    TFileInfo Info() const override { return TFileForm::Info(); }
    std::array<int, 4> CustomColors() const override { return TFileForm::CustomColors(); }
    void SetCustomColors(const std::array<int, 4>& colors) override { TFileForm::SetCustomColors(colors); }
    void SaveFile() override { TFileForm::SaveFile(); }
    QString FileProblem() const override { return TFileForm::FileProblem(); }
    bool FileRefused() const override { return TFileForm::FileRefused(); }
};

#else

// A minimal editor window: holds the entry and its frames, loads or creates the file.
class TEntryFileForm : public QWidget, public IEntryEditor {
public:
    TEntryFileForm(IEditorHost& host, QWidget* owner) : QWidget(owner, Qt::Window), m_host(host) {}
    QWidget* Window() override { return this; }
    void OpenEntry(const TFileInfo& info) override {
        m_info = info;
        setWindowTitle(info.FileName);
        const QString folder = m_host.WorkspaceFolder();
        const TEntryFile file = ResolveEntryFile(folder, info.FileName);
        m_info.FilePath = file.Path;
        m_problem = file.Problem;
        m_store.SetLedCount(m_host.LedCount());
        m_store.SetFrameCount(25);
        if (!m_problem.isEmpty())
            return;
        if (file.Exists)
            LoadTp2(m_info.FilePath, m_store, m_host.ColorOrder(), folder);
        else
            SaveTp2(m_info.FilePath, m_store, m_host.ColorOrder(), folder);
    }
    TFileInfo Info() const override { return m_info; }
    std::array<int, 4> CustomColors() const override { return m_colors; }
    void SetCustomColors(const std::array<int, 4>& colors) override { m_colors = colors; }
    void SaveFile() override {
        if (m_problem.isEmpty())
            SaveTp2(m_info.FilePath, m_store, m_host.ColorOrder(), m_host.WorkspaceFolder());
    }
    QString FileProblem() const override { return m_problem; }
    bool FileRefused() const override { return !m_problem.isEmpty(); }

private:
    QString m_problem;
    IEditorHost& m_host;
    TFileInfo m_info;
    TFrameStore m_store{16, 25};
    std::array<int, 4> m_colors{0, 0, 0, 0};
};

#endif

} // namespace

IEntryEditor* CreateEditor(IEditorHost& host, QWidget* owner) {
    return new TEntryFileForm(host, owner);
}
