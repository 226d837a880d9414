/*
 * Runs one preview export on its own copies of the frames and picks the folder its file dialog
 * opens in. The constructor copies each store the clips point into once and repoints the clips at
 * the copies. Run encodes a GIF or a PNG sheet into memory, checks one last time for a cancel, and
 * only then writes the file.
 */
#include "preview/PreviewExport.h"

#include "model/FailureOf.h"
#include "model/SafeFile.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>

#include <map>

PreviewExportJob::PreviewExportJob(const std::vector<PreviewClip>& clips, int leds, const PreviewLook& look,
                                   bool gif, QString path)
    : m_leds(leds), m_look(look), m_gif(gif), m_path(std::move(path)) {
    // Keyed by the original store, so clips that share a store share one copy; m_stores owns the
    // copies and keeps the repointed clips valid. Clips without a store are kept as they are.
    std::map<const FrameStore*, std::shared_ptr<const FrameStore>> copies;
    for (PreviewClip clip : clips) {
        if (clip.Store) {
            std::shared_ptr<const FrameStore>& copy = copies[clip.Store];
            if (!copy) {
                copy = std::make_shared<const FrameStore>(*clip.Store);
                m_stores.push_back(copy);
            }
            clip.Store = copy.get();
        }
        m_clips.push_back(clip);
    }
}

PreviewExportJob::ResultData PreviewExportJob::Run(const ExportProgressFn& progress) const {
    QByteArray bytes;
    bool cancelled = false;
    std::optional<QString> failure = FailureOf([&] {
        // A stop from progress comes up as ExportCancelled and is caught here, so it is reported
        // as Cancelled, not as a failure.
        try {
            if (m_gif) {
                bytes = PreviewGif(m_clips, m_leds, m_look, progress);
            } else {
                const QImage sheet = PreviewSheet(m_clips, m_leds, m_look, 0, progress);
                QBuffer buffer(&bytes);
                buffer.open(QIODevice::WriteOnly);
                if (!sheet.save(&buffer, "PNG"))
                    throw KelvornError(QStringLiteral("The sheet could not be encoded as PNG."));
            }
        } catch (const ExportCancelled&) {
            cancelled = true;
        }
    });
    // The last word on cancelling comes before the file is touched.
    if (cancelled || (!failure && progress && !progress(FrameCount(), FrameCount())))
        return {ExportOutcome::Cancelled, {}};
    // An empty string from WriteFileSafely means the file was written.
    if (!failure) {
        const QString error = WriteFileSafely(m_path, bytes);
        if (!error.isEmpty())
            failure = error;
    }
    if (failure)
        return {ExportOutcome::Failed, *failure};
    return {ExportOutcome::Written, {}};
}

namespace {

bool IsInside(const QString& folder, const QString& workspace) {
    if (workspace.isEmpty())
        return false;
    const QString f = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    const QString w = QDir::cleanPath(QFileInfo(workspace).absoluteFilePath());
    // The added slash keeps a sibling such as /a/work2 from counting as inside /a/work; an empty
    // workspace contains nothing.
    return f == w || f.startsWith(w + QLatin1Char('/'));
}

} // namespace

QString DefaultExportFolder(const QString& lastFolder, const QString& workspace, const QString& pictures,
                            const QString& home) {
    // Home is the last fallback and is returned without any check.
    for (const QString& folder : {lastFolder, pictures})
        if (!folder.isEmpty() && QFileInfo(folder).isDir() && !IsInside(folder, workspace))
            return folder;
    return home;
}
