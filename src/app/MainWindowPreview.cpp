// The main window's part of the strip preview: the "Play card" button and the outputs into the preview.

#include "app/PreviewController.h"
#include "app/MainWindow.h"

#include "dialogs/ThemeIcon.h"
#include "editor/EditorWindow.h"
#include "model/Errors.h"
#include "model/Tp2File.h"

#include <QCheckBox>
#include <QMenu>
#include <QToolButton>
#include <QTreeWidget>

// Creates the preview controller on the main ini and builds the "Play card" tool button. A click
// plays the card. The drop-down's only action stops any card playing, then shows the preview
// window.
void MainWindow::SetUpPreview() {
    m_preview = new PreviewController(*this, m_iniMain, this);
    // The preview shows the workspace's layout; its "Layout..." button edits that one.
    connect(m_preview, &PreviewController::EditLayoutRequested, this, &MainWindow::EditLayout);
    PlayCardButton = new QToolButton(this);
    PlayCardButton->setObjectName(QStringLiteral("PlayCardButton"));
    PlayCardButton->setText(QStringLiteral("Play card"));
    PlayCardButton->setAccessibleName(QStringLiteral("Play card"));
    PlayCardButton->setToolTip(QStringLiteral("Play the play list in the strip preview as the player will"));
    PlayCardButton->setPopupMode(QToolButton::MenuButtonPopup);
    PlayCardButton->setIcon(ThemeIcon(QStringLiteral("media-playback-start")));
    PlayCardButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    auto* menu = new QMenu(PlayCardButton);
    QAction* show = menu->addAction(QStringLiteral("Strip preview window"));
    show->setObjectName(QStringLiteral("ActShowPreview"));
    PlayCardButton->setMenu(menu);
    connect(PlayCardButton, &QToolButton::clicked, this, &MainWindow::PlayCard);
    connect(show, &QAction::triggered, this, [this] {
        m_preview->StopCard();
        m_preview->ShowWindow();
    });
}

// The line is whatever PreviewOutput::LineOf extracts from the output name. OutputSink treats an
// empty result as "no network line".
QString MainWindow::PreviewLine(const QString& output) {
    return PreviewOutput::LineOf(output);
}

// The controller returns either the line's own sink or a different one for the preview. Only in
// the latter case is the window shown, if it is hidden.
FrameSink& MainWindow::SinkWithPreview(const QString& output, FrameSink& line) {
    FrameSink& sink = m_preview->OutputSink(output, line);
    if (&sink != &line && !m_preview->Window().isVisible())
        m_preview->ShowWindow();
    return sink;
}

// The output choices offered beyond the defaults come from the configured network targets.
std::vector<std::pair<QString, QString>> MainWindow::ExtraOutputs() const {
    return PreviewController::OutputChoices(m_netTargetList);
}

// The lambda builds the card's sources only when the controller calls it. The auto-start
// checkbox's state is read now, at click time.
void MainWindow::PlayCard() {
    m_preview->PlayCard(
        [this] {
            std::vector<PreviewController::CardSource> sources;
            for (int row = 0; row < m_entries.Count(); ++row) {
                // Rows without an editor are skipped, so there can be fewer sources than entries.
                EntryEditor* editor = EditorAt(row);
                if (!editor)
                    continue;
                PreviewController::CardSource source;
                const FileInfo info = editor->Info();
                source.Entry.Name = info.FileName;
                source.Entry.FramesPerSec = info.FramesPerSec;
                source.Entry.Loops = info.Loops;
                source.Entry.StopAtEnd = info.StopAtEnd;
                source.Entry.Brightness = info.Brightness;
                source.Entry.Enabled = m_entries.At(row).Enabled;
                if (editor->FileRefused() || editor->FileUnreadable()) {
                    source.Entry.Frames = 0; // the player cannot play it either
                } else if (auto* form = qobject_cast<EditorWindow*>(editor->Window())) {
                    // The frames as edited, saved or not.
                    source.Form = form;
                    // An open editor window's store is used directly, so unsaved edits play as
                    // well.
                    source.Entry.Frames = form->Store().FrameCount();
                } else {
                    // Otherwise the file is loaded into a new store sized to the workspace LED
                    // count. Only a load yielding frames keeps it in source.Own.
                    auto store = std::make_shared<FrameStore>(LedCount(), 1);
                    try {
                        if (LoadTp2(info.FilePath, *store, ColorOrder(), WorkspaceFolder()).Frames > 0) {
                            source.Entry.Frames = store->FrameCount();
                            source.Own = std::move(store);
                        }
                    } catch (const KelvornError&) {
                        // A file that fails to load plays as an entry with no frames.
                        source.Entry.Frames = 0;
                    }
                }
                sources.push_back(std::move(source));
            }
            return sources;
        },
        AutoStartCheck->isChecked());
}
