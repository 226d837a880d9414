#pragma once

#include "model/FrameStore.h"
#include "preview/PreviewFrames.h"

#include <QString>

#include <memory>
#include <vector>

// One export of the preview, complete in itself: the clips point into copies of their frames, so the
// export can run on a thread of its own while the editors change or close theirs.
class PreviewExportJob {
public:
    // Copies the frames `clips` show (each store once).
    PreviewExportJob(const std::vector<PreviewClip>& clips, int leds, const PreviewLook& look, bool gif,
                     QString path);

    const std::vector<PreviewClip>& Clips() const { return m_clips; }
    int Leds() const { return m_leds; }
    bool Gif() const { return m_gif; }
    const QString& Path() const { return m_path; }
    qint64 FrameCount() const { return ClipsFrameCount(m_clips); }

    enum class ExportOutcome { Written, Cancelled, Failed };
    struct ResultData {
        ExportOutcome Outcome = ExportOutcome::Failed;
        QString Error; // why it failed
    };
    // Draws and encodes every frame, then replaces the file at Path() in one step: a failed or cancelled
    // export leaves the file as it was (or absent). Any thread; throws nothing.
    ResultData Run(const ExportProgressFn& progress) const;

private:
    std::vector<std::shared_ptr<const FrameStore>> m_stores;
    std::vector<PreviewClip> m_clips;
    int m_leds = 0;
    PreviewLook m_look;
    bool m_gif = true;
    QString m_path;
};

// The folder an export's file dialog opens in: the last export folder while it exists, else the
// pictures folder when there is one, else the home folder; never the workspace or a folder in it (the
// workspace mirrors the player's card).
QString DefaultExportFolder(const QString& lastFolder, const QString& workspace, const QString& pictures,
                            const QString& home);
