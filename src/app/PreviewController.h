#pragma once

#include "output/CardPlayer.h"
#include "preview/PreviewExport.h"
#include "preview/PreviewSink.h"
#include "preview/PreviewView.h"
#include "editor/EditorWindow.h"

#include <QObject>
#include <QPointer>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class EditorHost;

class IniFile;
class QThread;
class QTimer;

// The program's one strip preview: its window, the live-output sink into it (alone or beside a line),
// the card player with its transport controls, the editor frame it mirrors while nothing plays into it,
// and its exports. Draws the workspace's layout (EditorHost::Layout; a strip without a workspace) and
// follows it when the main window announces a change. Keeps its colours and line limit in the
// application settings (section PREVIEW).
class PreviewController : public QObject {
    Q_OBJECT
public:
    // One entry of the play list with the frames it plays (from its editor, or read from its file).
    struct CardSource {
        CardEntry Entry;
        QPointer<EditorWindow> Form;           // the editor holding the frames, when there is one
        std::shared_ptr<const FrameStore> Own; // the frames read from the file otherwise
    };
    using CardReader = std::function<std::vector<CardSource>()>;

    // `windowParent` owns the window (it closes with it).
    PreviewController(EditorHost& host, IniFile& settings, QWidget* windowParent);
    ~PreviewController() override;

    PreviewWindow& Window() { return *m_window; }
    PreviewSink& Sink() { return m_sink; }
    CardPlayback& Card() { return m_card; }
    CardTransport& Transport() { return *m_transport; }

    // The sink of an entry output: the preview, the preview beside `line` (the sink of the output's line),
    // or `line` itself for outputs without the preview.
    FrameSink& OutputSink(const QString& output, FrameSink& line);
    // Ends the sinks that feed the preview beside a line, after the frames handed to them; the lines
    // are still alive. The program calls it when it ends, before the lines end.
    void EndLiveOutput() { m_tees.clear(); }
    // The output choices with the preview (label, value) for the outputs "" and `networkTargets`.
    static std::vector<std::pair<QString, QString>> OutputChoices(const QStringList& networkTargets);

    // Shows the window (and raises it).
    void ShowWindow();
    // Takes the host's layout again (the main window calls it through WorkspaceLayoutChanged).
    void LayoutChanged();
    // Takes the host's LED type again for the current shown (through WorkspacePowerChanged); WS2812B
    // without a workspace.
    void PowerChanged();
    // Loads the play list from `reader` and plays it into the preview from its start.
    void PlayCard(const CardReader& reader, bool autostart);
    // Leaves card mode: the window mirrors editors and shows live output again.
    void StopCard();
    bool CardLoaded() const { return m_cardLoaded; }
    // The workspace's editors are going: the card and the editor mirrored are dropped, the window shows
    // nothing until an editor of the next workspace opens or its card is played.
    void WorkspaceClosed();

    // Follows the editor `form` at `column` (-1: its marker start) when nothing plays into the preview.
    // An editor that is shown or activated is followed at its marker start; so is an open editor when
    // the window opens without one.
    // While the editor's Generate dialog is open, its frames play in a loop instead (they are not stored
    // yet); when it closes the stored frames show again.
    void Mirror(EditorWindow* form, int column);
    EditorWindow* MirroredForm() const { return m_mirrorForm; }

    // What an export holds now: the card's run through the play list while a card is loaded, otherwise
    // the whole animation of the editor last mirrored. Empty when there is nothing.
    std::vector<PreviewClip> ExportClips(int* leds, QString* what) const;
    // Asks for a file and starts the export on a thread of its own; the window shows its progress and
    // Cancel meanwhile. The file dialog opens in the last export folder (DefaultExportFolder). Failures are
    // reported in a message box; a failed or cancelled export leaves the file as it was.
    void Export(bool gif);
    bool Exporting() const { return m_exportThread != nullptr; }
    void CancelExport();

signals:
    // An export ended: written, cancelled or failed.
    void exportFinished();
    // The window's "Layout..." button: the user wants to edit the workspace's layout.
    void EditLayoutRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SaveLook();
    void LiveFrame();
    void CardStep();
    void UpdateMirror();
    // Shows frame m_generateStep of the Generate preview of `form` (which has one).
    void ShowGenerated(const EditorWindow& form);
    void ExportFinished();

    EditorHost& m_host;
    IniFile& m_settings;
    PreviewSink m_sink;
    std::map<FrameSink*, std::unique_ptr<TeeSink>> m_tees;
    PreviewWindow* m_window = nullptr;
    CardPlayback m_card;
    CardTransport* m_transport = nullptr;
    std::vector<CardSource> m_cardSources;
    bool m_cardLoaded = false;
    QPointer<EditorWindow> m_mirrorForm;
    int m_mirrorColumn = -1;
    bool m_mirrorPending = false;
    QTimer* m_generateTimer = nullptr; // steps through the Generate preview at the entry's rate
    int m_generateStep = 0;
    // The export running: its job and thread, the flag its progress callback reads, the last permille
    // told to the window (so a long export posts at most a thousand updates) and its result.
    std::unique_ptr<PreviewExportJob> m_exportJob;
    QThread* m_exportThread = nullptr;
    std::atomic<bool> m_exportCancel{false};
    std::atomic<int> m_exportPermille{-1};
    PreviewExportJob::ResultData m_exportResult;
};
