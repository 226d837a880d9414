#include "preview/PreviewSink.h"

#include "model/Errors.h"
#include "model/FailureOf.h"
#include "preview/PreviewFrames.h"

#include <QElapsedTimer>
#include <QMetaObject>
#include <QThread>

#include <cmath>

const QString TPreviewSink::TargetName = QStringLiteral("preview window");

TPreviewSink::TPreviewSink(QObject* parent) : QObject(parent) {}

TPreviewSink::~TPreviewSink() {
    EndWorker();
}

void TPreviewSink::Open(const QString&) {
    m_open = true;
}

void TPreviewSink::Close() {
    m_open = false;
}

TLineFigures TPreviewSink::Figures(int leds) const {
    if (m_lineLimit)
        return SerialLineFigures(leds);
    TLineFigures figures;
    figures.FrameBytes = 3 * leds + 5;
    return figures;
}

void TPreviewSink::Show(const std::uint8_t* frame, int count) {
    TLedFrame decoded = LedFrameOfTpm2(frame, count, m_colorOrder);
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_latest = std::move(decoded);
    }
    ++m_received;
    if (!m_notifyPending.exchange(true))
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_notifyPending = false;
                emit frameReceived();
            },
            Qt::QueuedConnection);
}

void TPreviewSink::Send(const std::uint8_t* frame, int count) {
    if (!m_open)
        throw TKelvornError(QStringLiteral("the preview window is not open"));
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

TLedFrame TPreviewSink::LatestFrame() const {
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_latest;
}

TTeeSink::~TTeeSink() {
    m_ending = true;
    EndWorker();
}

void TTeeSink::OnLine(const std::function<void()>& step) {
    QString error;
    m_line.Worker().Run([&] { error = FailureOf(step).value_or(QString()); });
    if (!error.isEmpty())
        throw TKelvornError(error);
}

void TTeeSink::Open(const QString& target) {
    m_preview.Open(target);
    OnLine([this, &target] { m_line.Open(target); });
}

void TTeeSink::Send(const std::uint8_t* frame, int count) {
    m_preview.Show(frame, count);
    OnLine([this, frame, count] { m_line.Send(frame, count); });
}

void TTeeSink::Close() {
    // Closing never fails; the preview keeps showing the last frame.
    m_preview.Close();
    if (!m_ending)
        m_line.Worker().Run([this] { m_line.Close(); });
}
