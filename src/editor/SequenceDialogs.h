#pragma once

#include "model/FrameStore.h"
#include "sequence/FseqFrames.h"

#include <QDialog>
#include <QTimer>

#include <memory>

class Grid;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QThread;
class StripView;

// "Import sequence…": an FSEQ sequence chosen (or dropped), the channel of LED 0, the LEDs' colour order
// in the sequence and where the frames go, with a preview of the result on the strip and in the grid
// before anything is changed. The sequence is read on a thread of its own (progress and Stop; a change
// of the choices reads it again, closing the dialog stops it); the media file it names is shown.
class ImportSequenceDialog : public QDialog {
    Q_OBJECT
public:
    // Where the imported frames go; the values are the placement list's rows.
    enum class FramePlacement { Insert = 0, Append = 1, Replace = 2 };

    explicit ImportSequenceDialog(QWidget* parent = nullptr);
    ~ImportSequenceDialog() override;

    // The editor's LED count and frame rate, and the marked frames (none when last < first).
    void Prepare(int leds, int fps, int markedFirst, int markedLast);
    void SetPath(const QString& path);
    QString Path() const;
    SequenceImportOptions Options() const;
    FramePlacement Placement() const;
    const SequenceImportResult& Result() const { return m_result; }
    // Reads the sequence with the choices of now (a read running is stopped and started again).
    void UpdatePreview();
    bool IsReading() const { return m_thread != nullptr; }
    void StopReading();
    void done(int result) override;

    QLineEdit* PathEdit = nullptr;
    QPushButton* BrowseButton = nullptr;
    QSpinBox* StartChannelSpin = nullptr;
    QComboBox* OrderCombo = nullptr;
    QComboBox* PlacementCombo = nullptr;
    StripView* Strip = nullptr;
    Grid* PreviewGrid = nullptr;
    QLabel* InfoLabel = nullptr;
    QProgressBar* Progress = nullptr;
    QPushButton* StopButton = nullptr;
    QPushButton* OkButton = nullptr;

signals:
    // A preview was made, failed or was stopped: Result() holds it.
    void previewUpdated();

private:
    struct ReadJob;
    void Browse();
    void ScheduleUpdate();
    void ReadFinished();
    void ShowResult();
    void CancelRead();

    int m_leds = 1;
    int m_fps = 25;
    QString m_previewPath;
    SequenceImportResult m_result;
    QTimer m_update;
    QTimer m_progress;
    QThread* m_thread = nullptr;
    std::shared_ptr<ReadJob> m_job;
    bool m_readAgain = false;
    bool m_acceptWhenRead = false;
    bool m_stopped = false;
};
