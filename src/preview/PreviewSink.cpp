/*
 * Receives live frames for the preview window. PreviewSink decodes each TPM2 frame in the colour
 * order set, stores it as the latest frame under a mutex, and wakes the window through a queued
 * call that is coalesced. Send adds the open check and, with the line limit, pacing to the serial
 * line's byte time. TeeSink shows each frame in the preview first and then hands the same step to
 * the line on the line's worker, rethrowing the line's failure text as KelvornError.
 */
#include "preview/PreviewSink.h"

#include "model/Errors.h"
#include "model/FailureOf.h"
#include "preview/PreviewFrames.h"

#include <QElapsedTimer>
#include <QMetaObject>
#include <QThread>

#include <cmath>

const QString PreviewSink::TargetName = QStringLiteral("preview window");

PreviewSink::PreviewSink(QObject* parent) : QObject(parent) {}

PreviewSink::~PreviewSink() {
    EndWorker();
}

void PreviewSink::Open(const QString&) {
    m_open = true;
}

void PreviewSink::Close() {
    m_open = false;
}

LineFigures PreviewSink::Figures(int leds) const {
    if (m_lineLimit)
        return SerialLineFigures(leds);
    LineFigures figures;
    // Three bytes per LED plus five bytes of TPM2 framing (four header bytes and the end byte).
    // For example, 60 LEDs give 185 bytes per frame.
    figures.FrameBytes = 3 * leds + 5;
    return figures;
}

void PreviewSink::Show(const std::uint8_t* frame, int count) {
    LedFrame decoded = LedFrameOfTpm2(frame, count, m_colorOrder);
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_latest = std::move(decoded);
    }
    ++m_received;
    // exchange returns the previous flag, so only the first frame after a delivery queues a call.
    // The lambda clears the flag before emitting, so a frame arriving during the handler queues a
    // fresh notification.
    if (!m_notifyPending.exchange(true))
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_notifyPending = false;
                emit frameReceived();
            },
            Qt::QueuedConnection);
}

void PreviewSink::Send(const std::uint8_t* frame, int count) {
    if (!m_open)
        throw KelvornError(QStringLiteral("the preview window is not open"));
    QElapsedTimer clock;
    clock.start();
    Show(frame, count);
    if (m_lineLimit) {
        // As long as the frame's bytes take at 115200 baud.
        const qint64 ns = qint64(std::llround(count * 10 * 1e9 / 115200));
        const qint64 left = ns - clock.nsecsElapsed();
        if (left > 0)
            QThread::usleep(static_cast<unsigned long>(left / 1000));
    }
}

LedFrame PreviewSink::LatestFrame() const {
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_latest;
}

TeeSink::~TeeSink() {
    m_ending = true;
    EndWorker();
}

void TeeSink::OnLine(const std::function<void()>& step) {
    QString error;
    // FailureOf yields the failure's text, and error stays empty when the step succeeds.
    m_line.Worker().Run([&] { error = FailureOf(step).value_or(QString()); });
    if (!error.isEmpty())
        throw KelvornError(error);
}

void TeeSink::Open(const QString& target) {
    m_preview.Open(target);
    OnLine([this, &target] { m_line.Open(target); });
}

void TeeSink::Send(const std::uint8_t* frame, int count) {
    // The preview shows the frame even when the line's send then throws.
    m_preview.Show(frame, count);
    OnLine([this, frame, count] { m_line.Send(frame, count); });
}

void TeeSink::Close() {
    // Closing never fails; the preview keeps showing the last frame.
    m_preview.Close();
    if (!m_ending)
        m_line.Worker().Run([this] { m_line.Close(); });
}
