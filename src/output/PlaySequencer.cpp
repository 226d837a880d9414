#include "output/PlaySequencer.h"

#include "model/Errors.h"
#include "output/uComm.h"

#include <algorithm>
#include <exception>

int PlayInterval(int framesPerSec) {
    return 1000 / std::max(framesPerSec, 1);
}

void TPlaySequencer::Start(std::int32_t first, std::int32_t last, bool sendOff, std::int32_t loops) {
    SendOff = sendOff;
    PlayFirst = first;
    PlayLast = last;
    PlayNext = first;
    // A negative count would never count down to 0: it plays endlessly, like 0.
    LoopsLeft = std::max(loops, 0);
}

TTickAction TPlaySequencer::Tick() {
    if (PlayNext <= PlayLast)
        return {TTickAction::Kind::SendColumn, PlayNext++};
    if (SendOff) {
        SendOff = false;
        ++PlayNext;
        return {TTickAction::Kind::SendOff, -1};
    }
    if (LoopsLeft == 0) {
        PlayNext = PlayFirst;
        return {TTickAction::Kind::Silent, -1};
    }
    if (--LoopsLeft == 0)
        return {TTickAction::Kind::Finished, -1};
    PlayNext = PlayFirst;
    return {TTickAction::Kind::Silent, -1};
}

TPlayback::TPlayback(TComm& comm, QObject* parent) : QObject(parent), m_comm(comm) {
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &TPlayback::PlayTimerTimer);
}

TPlayback::~TPlayback() = default;

void TPlayback::SetFrameBuilder(FrameBuilder builder) {
    m_frameBuilder = std::move(builder);
}

void TPlayback::SetBrightnessSource(BrightnessSource source) {
    m_brightnessSource = std::move(source);
}

void TPlayback::SetReporter(Reporter reporter) {
    m_reporter = std::move(reporter);
}

void TPlayback::StartSending(int first, int last, bool sendOff, bool useLoops, int loops, int framesPerSec) {
    m_sequencer.Start(first, last, sendOff, useLoops ? loops : 1);
    try {
        m_comm.OpenPort();
        m_timer.setInterval(PlayInterval(framesPerSec));
    } catch (const TKelvornError& e) {
        Fail(e.Message());
        return;
    }
    PlayTimerTimer();
}

void TPlayback::Stop() {
    m_timer.stop();
}

void TPlayback::PlayTimerTimer() {
    m_timer.stop();
    try {
        const TTickAction action = m_sequencer.Tick();
        int column = -1;
        int brightness = 0;
        switch (action.What) {
        case TTickAction::Kind::SendColumn:
            column = action.Column;
            brightness = m_brightnessSource ? m_brightnessSource() : 100;
            break;
        case TTickAction::Kind::SendOff:
            break;
        case TTickAction::Kind::Silent:
            m_timer.start();
            return;
        case TTickAction::Kind::Finished:
            m_comm.ClosePort();
            emit finished();
            return;
        }
        const int length = m_frameBuilder ? m_frameBuilder(column, brightness, m_frameBuffer.data()) : 0;
        m_comm.SendBuffer(m_frameBuffer.data(), std::clamp(length, 0, FrameBytes));
        m_timer.start();
        emit frameSent(column);
    } catch (const TKelvornError& e) {
        Fail(e.Message());
    } catch (const std::exception& e) {
        // Nothing may escape into the event loop; any failure of a tick ends the playback.
        Fail(QString::fromLocal8Bit(e.what()));
    }
}

void TPlayback::Fail(const QString& message) {
    m_timer.stop();
    m_comm.ClosePort();
    Report(message);
}

void TPlayback::Report(const QString& message) {
    const QString text = QStringLiteral("Com Error:\r\n") + message;
    emit failed(text);
    if (m_reporter)
        m_reporter(text);
}
