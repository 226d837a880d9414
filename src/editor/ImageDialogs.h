#pragma once

#include "image/ImageImport.h"
#include "model/FrameStore.h"

#include <QDialog>
#include <QTimer>
#include <QWidget>

#include <memory>

class Grid;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QThread;

// One frame of a store drawn as the strip shows it: LED 0 on the left, a round light per LED in its LED
// colour at full brightness (the display curve of LedColors.h, as the strip preview draws it).
class StripView : public QWidget {
    Q_OBJECT
public:
    explicit StripView(QWidget* parent = nullptr);
    // The store to show (not owned; nullptr shows nothing) and the frame of it.
    void SetFrame(const FrameStore* store, int frame);
    int Frame() const { return m_frame; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const FrameStore* m_store = nullptr;
    int m_frame = 0;
};

// "Import image…": a picture or an animated picture chosen (or dropped), the choices of how it becomes
// frames, and a live preview of the result on the strip and in a grid before anything is changed. The
// preview is made again shortly after every change of the picture or the choices; OK stays off while
// there is no result.
//
// Reading the picture runs on a thread of its own, so a large picture or a long animation blocks no
// window: a progress bar and Stop show while it runs, a change of the choices restarts it, closing the
// dialog stops it. The result arrives on the dialog's thread (previewUpdated).
class ImportImageDialog : public QDialog {
    Q_OBJECT
public:
    // Where the imported frames go; the values are the placement list's rows.
    enum class FramePlacement { Insert = 0, Append = 1, Replace = 2 };

    explicit ImportImageDialog(QWidget* parent = nullptr);
    ~ImportImageDialog() override;

    // What the frames are for: the editor's LED count and frame rate, and the marked frames (first..last,
    // none when last < first).
    void Prepare(int leds, int fps, int markedFirst, int markedLast);
    // The picture to import (a preview follows at once).
    void SetPath(const QString& path);
    QString Path() const;

    ImportOptions Options() const;
    FramePlacement Placement() const;
    // The preview made for the current picture and choices.
    const ImportResult& Result() const { return m_result; }
    // Starts making the preview now (normally it follows changes after a short pause); a preview being
    // made is stopped and made again.
    void UpdatePreview();
    // A preview is being made.
    bool IsReading() const { return m_thread != nullptr; }
    // Stops making the preview; the picture stays unread until Import or a change of the choices.
    void StopReading();
    void done(int result) override;

    // The choices as a "key=value;..." text for the settings file, and back (unknown parts are ignored).
    QString Choices() const;
    void SetChoices(const QString& text);

    QLineEdit* PathEdit = nullptr;
    QPushButton* BrowseButton = nullptr;
    QComboBox* AxisCombo = nullptr;
    QComboBox* SampleCombo = nullptr;
    QSpinBox* SampleAtSpin = nullptr;
    QComboBox* DitherCombo = nullptr;
    QSpinBox* FramesSpin = nullptr;
    QComboBox* PlacementCombo = nullptr;
    Grid* PreviewGrid = nullptr;
    StripView* Strip = nullptr;
    QSlider* FrameSlider = nullptr;
    QCheckBox* PlayCheck = nullptr;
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
    void ShowFrame(int frame);
    void UpdateControls();
    void ReadFinished();
    void ShowResult();
    void ShowProgress();
    void CancelRead();

    int m_leds = 1;
    int m_fps = 25;
    int m_markedFirst = 0;
    int m_markedLast = -1;
    QString m_previewPath;
    ImportResult m_result;
    QTimer m_update;
    QTimer m_play;
    QTimer m_progress;
    QThread* m_thread = nullptr;    // the read running; null when none
    std::shared_ptr<ReadJob> m_job; // what it reads and its result, shared with the thread
    bool m_readAgain = false;       // the choices changed while it ran
    bool m_acceptWhenRead = false;  // Import was pressed before the preview was there
    bool m_stopped = false;         // the user stopped the last read
};

// "Export image…": exact bytes or drawn as the editor shows it, the whole animation or the marked
// frames, and the PNG file to write.
class ExportImageDialog : public QDialog {
    Q_OBJECT
public:
    explicit ExportImageDialog(QWidget* parent = nullptr);

    // The animation's frame count and the marked frames (none when last < first).
    void Prepare(int frames, int markedFirst, int markedLast);
    QString Path() const;
    void SetPath(const QString& path);
    bool Exact() const;
    int CellSize() const;
    // The frames to export: all, or the marked ones.
    int First() const;
    int Last() const;

    QLineEdit* PathEdit = nullptr;
    QPushButton* BrowseButton = nullptr;
    QRadioButton* ExactRadio = nullptr;
    QRadioButton* DrawnRadio = nullptr;
    QSpinBox* CellSpin = nullptr;
    QRadioButton* AllRadio = nullptr;
    QRadioButton* MarkedRadio = nullptr;
    QPushButton* OkButton = nullptr;

private:
    void UpdateControls();

    int m_frames = 1;
    int m_markedFirst = 0;
    int m_markedLast = -1;
};
