// Identify: one LED alone lit on the entry's live output, so the user finds it on the strip or panel.
// Each request is a one-frame playback of its own on the sink the Send buttons use (its worker puts the
// frame on the line and closes it), so the GUI thread never waits; requests that come while a frame is
// on its way are merged into the latest.
#include "editor/EditorWindow.h"

#include "dialogs/ValueDialog.h"
#include "editor/EditorHost.h"
#include "editor/GridPane.h"
#include "model/Tp2File.h"
#include "output/PlaySequencer.h"
#include "output/SerialLink.h"

#include <algorithm>

namespace {

// Fast enough that the sink closes right behind the frame.
constexpr int IdentifyRate = 1000;

} // namespace

void EditorWindow::BuildIdentify() {
    m_identify = std::make_unique<LivePlayback>(m_host.Comm());
    m_identify->SetFrameBuilder([this](int, int, std::uint8_t* buffer) {
        FrameStore frame(Store().LedCount(), 1);
        if (m_identifyLed >= 0)
            frame.Set(0, m_identifyLed, FrameStore::MakeCell(15, 15, 15));
        return ::BuildFrame(frame, m_identifyLed >= 0 ? 0 : -1, 100, m_host.ColorOrder(), buffer);
    });
    // Hovering over a panel asks again and again: a line that fails is reported once, not per LED, until
    // an identify gets through or the user asks through the command.
    m_identify->SetReporter([this](const QString& text) {
        if (!m_identifyFailed)
            ReportComError(text);
        m_identifyFailed = true;
    });
    connect(m_identify.get(), &LivePlayback::finished, this, [this] {
        m_identifyFailed = false;
        if (m_identifyNext)
            StartIdentify();
    });
    // After a failure the next request tries again; the ones that waited are dropped with it.
    connect(m_identify.get(), &LivePlayback::failed, this, [this] { m_identifyNext.reset(); });
}

void EditorWindow::IdentifyLed(int led) {
    m_identifyNext = led >= 0 && led < Store().LedCount() ? led : -1;
    FrameSink& sink = m_host.OutputSink(m_output);
    if (m_playback->IsPlaying()) {
        m_playback->SetSink(sink); // a playback on another output closes it
        m_playback->Stop();
        GridPane->ClearPlayhead();
        ShowAchieved(false);
    }
    if (!m_identify->IsPlaying())
        StartIdentify();
}

void EditorWindow::StartIdentify() {
    m_identifyLed = m_identifyNext.value_or(-1);
    m_identifyNext.reset();
    m_identify->SetSink(m_host.OutputSink(m_output));
    m_identify->StartSending(1, 0, true, false, 1, IdentifyRate);
}

void EditorWindow::AskIdentifyLed() {
    const int last = Store().LedCount() - 1;
    if (last < 0)
        return;
    const std::optional<int> led = m_host.AskValue().AskNumber(
        tr("Identify LED"),
        tr("LED to light alone, counted from 0 as beside the grid (0 to %1); Send OFF turns it off:")
            .arg(last),
        std::clamp(m_identifyLed, 0, last), 0, last, this);
    if (!led)
        return;
    m_identifyFailed = false;
    IdentifyLed(*led);
}
