// The main window's part of the strip preview: the "Play card" button and the outputs into the preview.

#include "app/PreviewController.h"
#include "app/uMain.h"

#include "dialogs/ThemeIcon.h"
#include "editor/uFileForm.h"
#include "model/Errors.h"
#include "model/Tp2File.h"

#include <QCheckBox>
#include <QMenu>
#include <QToolButton>
#include <QTreeWidget>

// Clicking the button plays the card. The menu item first stops a playing card, then shows the
// preview window.
void TMain::SetUpPreview() {
    m_preview = new TPreviewController(*this, m_iniMain, this);
    ButPlayCard = new QToolButton(this);
    ButPlayCard->setObjectName(QStringLiteral("ButPlayCard"));
    ButPlayCard->setText(QStringLiteral("Play card"));
    ButPlayCard->setAccessibleName(QStringLiteral("Play card"));
    ButPlayCard->setToolTip(QStringLiteral("Play the play list in the strip preview as the player will"));
    ButPlayCard->setPopupMode(QToolButton::MenuButtonPopup);
    ButPlayCard->setIcon(ThemeIcon(QStringLiteral("media-playback-start")));
    ButPlayCard->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    auto* menu = new QMenu(ButPlayCard);
    QAction* show = menu->addAction(QStringLiteral("Strip preview window"));
    show->setObjectName(QStringLiteral("ActShowPreview"));
    ButPlayCard->setMenu(menu);
    connect(ButPlayCard, &QToolButton::clicked, this, &TMain::ButPlayCardClick);
    connect(show, &QAction::triggered, this, [this] {
        m_preview->StopCard();
        m_preview->ShowWindow();
    });
}

QString TMain::PreviewLine(const QString& output) {
    return PreviewOutput::LineOf(output);
}

// When the controller gives back a sink other than the line passed in, output goes to the preview,
// so the window is shown if it is hidden.
TFrameSink& TMain::PreviewSink(const QString& output, TFrameSink& line) {
    TFrameSink& sink = m_preview->OutputSink(output, line);
    if (&sink != &line && !m_preview->Window().isVisible())
        m_preview->ShowWindow();
    return sink;
}

std::vector<std::pair<QString, QString>> TMain::ExtraOutputs() const {
    return TPreviewController::OutputChoices(m_netTargetList);
}

// PlayCard receives a callback that builds the sources: one per row that has an editor, and rows
// without one are skipped. Frames come from an open form's store, which includes unsaved edits, or
// else from the file loaded into a store of the source's own. A refused or unreadable file counts
// as zero frames.
void TMain::ButPlayCardClick() {
    m_preview->PlayCard(
        [this] {
            std::vector<TPreviewController::TCardSource> sources;
            for (int row = 0; row < m_entries.Count(); ++row) {
                IEntryEditor* editor = EditorAt(row);
                if (!editor)
                    continue;
                TPreviewController::TCardSource source;
                const TFileInfo info = editor->Info();
                source.Entry.Name = info.FileName;
                source.Entry.FramesPerSec = info.FramesPerSec;
                source.Entry.Loops = info.Loops;
                source.Entry.StopAtEnd = info.StopAtEnd;
                source.Entry.Brightness = info.Brightness;
                // The enabled state comes from the entry row, not from the editor's info.
                source.Entry.Enabled = m_entries.At(row).Enabled;
                if (editor->FileRefused() || editor->FileUnreadable()) {
                    source.Entry.Frames = 0; // the player cannot play it either
                } else if (auto* form = qobject_cast<TFileForm*>(editor->Window())) {
                    // The frames as edited, saved or not.
                    source.Form = form;
                    source.Entry.Frames = form->Store().FrameCount();
                } else {
                    auto store = std::make_shared<TFrameStore>(LedCount(), 1);
                    try {
                        if (LoadTp2(info.FilePath, *store, ColorOrder(), WorkspaceFolder()).Frames > 0) {
                            source.Entry.Frames = store->FrameCount();
                            // The loaded store is kept only when the load gave frames.
                            source.Own = std::move(store);
                        }
                    } catch (const TKelvornError&) {
                        source.Entry.Frames = 0;
                    }
                }
                sources.push_back(std::move(source));
            }
            return sources;
        },
        chkAutoStart->isChecked());
}
