// The editor window's live output: sending the marked or all frames or all LEDs off, the choice of output,
// the line's figures and the recording of received frames.
#include "editor/EditorWindow.h"

#include "dialogs/FrameCountDialog.h"
#include "dialogs/MessageBox.h"
#include "editor/ClampSpinBox.h"
#include "editor/ColorChooser.h"
#include "editor/EditorHost.h"
#include "editor/EditorIcons.h"
#include "editor/EditorMenus.h"
#include "editor/EditorStatusBar.h"
#include "editor/EditorStatusText.h"
#include "editor/FrameCommands.h"
#include "editor/Grid.h"
#include "editor/GridPane.h"
#include "editor/GridHost.h"
#include "editor/ImageDialogs.h"
#include "editor/OutputPanel.h"
#include "editor/ParamsPanel.h"
#include "image/ImageExport.h"
#include "model/Errors.h"
#include "model/FailureOf.h"
#include "model/FrameClipboard.h"
#include "model/Plural.h"
#include "model/TimeText.h"
#include "output/PlaySequencer.h"
#include "output/Tpm2Net.h"
#include "output/SerialLink.h"
#include "preview/PreviewExport.h"
#include "preview/PreviewSink.h"

#include <QAction>
#include <initializer_list>
#include <QBuffer>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QLocale>
#include <QClipboard>
#include <QMimeData>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>
#include <QSpinBox>
#include <QStyle>
#include <QStandardPaths>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUndoStack>
#include <QUndoView>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <tuple>
#include <vector>

// The sink comes from the host for the current output choice. An identify that is playing gets
// this same sink before it is stopped. The line figures are refreshed before playback starts, so
// the label describes the sink actually in use.
void EditorWindow::StartSending(int first, int last, bool sendOff, bool useLoops) {
    FrameSink& sink = m_host.OutputSink(m_output);
    // The playback replaces an identify on its way, and the ones waiting behind it.
    m_identifyNext.reset();
    if (m_identify->IsPlaying()) {
        m_identify->SetSink(sink);
        m_identify->Stop();
    }
    m_playback->SetSink(sink);
    UpdateLineFigures();
    m_playback->StartSending(first, last, sendOff, useLoops, Info().Loops, Info().FramesPerSec);
}

void EditorWindow::SendMarked() {
    // The order of the marks does not matter: frames marked from 7 back to 3 are sent as 3 to 7,
    // without the document's loops.
    StartSending(std::min(MarkStart, MarkEnd), std::max(MarkStart, MarkEnd), false, false);
}

void EditorWindow::SendAllFrames() {
    // The document's loops count only when all frames are sent. With no frames, last is -1.
    StartSending(0, Store().FrameCount() - 1, false, true);
}

void EditorWindow::SendAllOff() {
    // First above last gives an empty frame range, and sendOff set asks the player for the all-off
    // output.
    StartSending(1, 0, true, false);
}

void EditorWindow::FillOutputList() {
    // The previous Loading value is saved and restored rather than cleared, so a fill nested
    // inside other loading keeps the outer flag set. While it is set, OutputChosen ignores the
    // combo's index changes that the fill causes.
    const bool loading = Loading;
    Loading = true;
    OutputCombo->clear();
    // The serial port item carries an empty string as its data, which is the same value a cleared
    // m_output holds. Both mean the serial port.
    OutputCombo->addItem(QStringLiteral("Serial port (main window)"), QString());
    for (const QString& target : m_host.NetworkTargets())
        OutputCombo->addItem(QStringLiteral("TPM2.net: ") + target, target);
    for (const auto& [label, value] : m_host.ExtraOutputs())
        OutputCombo->addItem(label, value);
    // A target removed from the list since falls back to the serial port, in what is sent as in what
    // the list shows.
    const int index = OutputCombo->findData(m_output);
    // A target that is no longer listed gives index -1. m_output is then cleared and item 0 is
    // shown, so the stored choice and the list agree.
    if (index < 0)
        m_output.clear();
    OutputCombo->setCurrentIndex(index < 0 ? 0 : index);
    Loading = loading;
}

void EditorWindow::OutputChoicesChanged() {
    FillOutputList();
    UpdateLineFigures();
}

void EditorWindow::OutputChosen() {
    if (Loading)
        return;
    // The choice is stored in the host under the document's file path, so each file keeps its own
    // output.
    m_output = OutputCombo->currentData().toString();
    m_host.SetEntryOutput(Info().FilePath, m_output);
    UpdateLineFigures();
}

// The label takes one of four forms. A line with a rate limit (MaxFps above 0) shows bytes, time
// on the line and the top rate. The preview sink and the network forms show only the size, with or
// without a protocol name. The warning appears only for a limited line: with MaxFps 33.3, a 40
// frames/s document warns and a 30 frames/s one does not.
void EditorWindow::UpdateLineFigures() {
    const FrameSink& sink = m_host.OutputSink(m_output);
    const int leds = m_host.LedCount();
    const LineFigures line = sink.Figures(leds);
    const QLocale locale;
    const QString ledsText = Plural(leds, "LED", "LEDs");
    if (line.MaxFps > 0) {
        LineLabel->setText(
            QStringLiteral("%1: %2 bytes per frame, %3 ms on the line, at most %4 frames/s")
                .arg(ledsText)
                .arg(line.FrameBytes)
                .arg(locale.toString(line.FrameMs, 'f', 1), locale.toString(line.MaxFps, 'f', 1)));
    } else if (dynamic_cast<const PreviewSink*>(&sink)) {
        // The preview window alone: frames go to the screen, no line and no network between.
        LineLabel->setText(QStringLiteral("%1: %2 bytes per frame; the preview window sets no limit")
                               .arg(ledsText)
                               .arg(line.FrameBytes));
    } else if (!line.Protocol.isEmpty()) {
        LineLabel->setText(QStringLiteral("%1: %2 of %3, %4 bytes per frame; the network sets no limit")
                               .arg(ledsText, Plural(line.Packets, "packet", "packets"), line.Protocol)
                               .arg(line.FrameBytes));
    } else {
        LineLabel->setText(QStringLiteral("%1: %2 bytes per packet; the network sets no limit")
                               .arg(ledsText)
                               .arg(line.FrameBytes));
    }
    const bool tooFast = line.MaxFps > 0 && Info().FramesPerSec > line.MaxFps;
    RateWarningLabel->setText(
        tooFast ? QStringLiteral("%1 frames/s is more than the line carries: frames will be "
                                 "skipped")
                      .arg(Info().FramesPerSec)
                : QString());
    // The frame rate spin box repeats the warning as its tooltip and clears it when the rate fits.
    FramesSpin->setToolTip(tooFast ? RateWarningLabel->text() : QString());
}

void EditorWindow::ShowAchieved(bool playing) {
    const QLocale locale;
    QString text = playing ? QStringLiteral("Playing: ") : QStringLiteral("Last playback: ");
    text += Plural(m_playback->FramesSent(), "frame", "frames");
    // The rate and the skipped count are added only when they are above zero, so a run that sent
    // nothing reads just "0 frames".
    if (m_playback->AchievedFps() > 0)
        text += QStringLiteral(" at %1 frames/s").arg(locale.toString(m_playback->AchievedFps(), 'f', 1));
    if (m_playback->FramesSkipped() > 0)
        text += QStringLiteral(", %1 skipped (line too slow)").arg(m_playback->FramesSkipped());
    AchievedLabel->setText(text);
}

void EditorWindow::ToggleRecording() {
    // A second press while recording stops the recorder and unchecks the button. Starting the
    // recorder is the other branch.
    if (m_recorder->IsRecording()) {
        m_recorder->Stop();
        RecordButton->setChecked(false);
        return;
    }
    QString error;
    DmxLayout layout;
    // Only the universe is set on the layout. The protocol, the port and the loopback choice come
    // from their own widgets.
    layout.Universe = RecordUniverseSpin->value();
    m_recorder->SetProtocol(NetProtocol(RecordProtocolCombo->currentData().toInt()), layout,
                            m_host.LedCount());
    if (!m_recorder->Start(std::uint16_t(RecordPortSpin->value()), RecordLoopbackCheck->isChecked(),
                           m_host.ColorOrder(), Info().FramesPerSec, &error)) {
        // On a failed start the button is unchecked again, so it never shows a recording that is
        // not running.
        RecordButton->setChecked(false);
        m_host.MsgBox().ShowMsg(error +
                                    QStringLiteral("\r\nChoose another port or close the program using it."),
                                MsgKind::Error, QStringLiteral("ERROR"), MsgButton::Close, true, QString());
        return;
    }
    RecordButton->setChecked(true);
    RecorderChanged();
}

void EditorWindow::RecorderChanged() {
    const bool recording = m_recorder->IsRecording();
    // The recording settings are locked while a recording runs, and unlocked when it ends.
    for (QWidget* choice : std::initializer_list<QWidget*>{RecordProtocolCombo, RecordPortSpin,
                                                           RecordUniverseSpin, RecordLoopbackCheck})
        choice->setEnabled(!recording);
    QString text = Plural(m_recorder->Appended(), "frame", "frames") + QStringLiteral(" recorded");
    if (m_recorder->Malformed() > 0)
        text +=
            QStringLiteral(", %1 ignored").arg(Plural(m_recorder->Malformed(), "bad packet", "bad packets"));
    if (m_recorder->Dropped() > 0)
        text += QStringLiteral(", %1 dropped (a universe was missing)")
                    .arg(Plural(m_recorder->Dropped(), "incomplete frame", "incomplete frames"));
    RecordedLabel->setText(text);
    // The frames of one recording are one step; the next recording starts another.
    if (!recording)
        m_document.EndRecording();
}

void EditorWindow::ReportComError(const QString& text) {
    // Reports are queued first, so one that falls due while a modal window is open is delayed, not
    // lost.
    m_pendingReports.append(text);
    DeliverReports();
}

void EditorWindow::DeliverReports() {
    // The message box serves one call at a time: a report that falls due while any modal window is
    // open waits until it has closed.
    if (QApplication::activeModalWidget() != nullptr) {
        // m_reportRetryPending allows only one retry timer at a time. While a modal window stays
        // open, the check repeats every 100 ms.
        if (!m_reportRetryPending) {
            m_reportRetryPending = true;
            QTimer::singleShot(100, this, [this] {
                m_reportRetryPending = false;
                DeliverReports();
            });
        }
        return;
    }
    // A shown message may itself open a modal window, so the loop checks again before each report.
    while (!m_pendingReports.isEmpty() && QApplication::activeModalWidget() == nullptr) {
        const QString text = m_pendingReports.takeFirst();
        m_host.MsgBox().ShowMsg(text, MsgKind::Error, QStringLiteral("ERROR"), MsgButton::Close, true,
                                QString());
    }
    // The loop ends with reports left only when a modal window is open. This call then goes to the
    // branch above and waits for that window to close.
    if (!m_pendingReports.isEmpty())
        DeliverReports();
}
