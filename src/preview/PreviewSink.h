#pragma once

#include "output/FrameSink.h"
#include "preview/PreviewRender.h"

#include <QObject>

#include <atomic>
#include <mutex>
#include <utility>

// Live output into the preview window instead of a strip: takes the frames a playback sends and keeps
// the latest for the window, which is told through frameReceived (queued to the sink's thread of
// creation; several frames arriving before the window got round to one are told once).
//
// With the line limit on, every frame takes as long as it would on the serial line, so the playback
// skips frames exactly as it does on a real strip at 115200 baud; its Figures are the serial line's.
// Without it the preview sets no limit.
class PreviewSink : public QObject, public FrameSink {
    Q_OBJECT
public:
    static const QString TargetName;

    explicit PreviewSink(QObject* parent = nullptr);
    ~PreviewSink() override;

    // Colour order of the frames sent (0 GRB, 1 RGB); any thread.
    void SetColorOrder(int colorOrder) { m_colorOrder = colorOrder; }
    void SetLineLimit(bool limited) { m_lineLimit = limited; }
    bool LineLimit() const { return m_lineLimit; }

    QString Target() const override { return TargetName; }
    void Open(const QString& target) override;
    void Send(const std::uint8_t* frame, int count) override;
    void Close() override;
    bool IsOpen() const override { return m_open; }
    LineFigures Figures(int leds) const override;

    // Takes a frame without the line's time (for a sink that feeds the preview beside another line).
    void Show(const std::uint8_t* frame, int count);
    // The latest frame received; any thread.
    LedFrame LatestFrame() const;
    // Frames received since the sink was made.
    int FramesReceived() const { return m_received; }

signals:
    void frameReceived();

private:
    std::atomic<int> m_colorOrder{0};
    std::atomic<bool> m_lineLimit{false};
    std::atomic<bool> m_open{false};
    std::atomic<bool> m_notifyPending{false};
    std::atomic<int> m_received{0};
    mutable std::mutex m_mutex;
    LedFrame m_latest;
};

// Sends every frame to `line` (on the line's own worker) and shows it in `preview` as well: live output
// on the strip and in the preview window at once. The line sets the pace and the figures; its failures
// are the sink's failures.
class TeeSink : public FrameSink {
public:
    TeeSink(FrameSink& line, PreviewSink& preview) : m_line(line), m_preview(preview) {}
    // Leaves the line alone: its owner closes it.
    ~TeeSink() override;

    FrameSink& Line() const { return m_line; }

    QString Target() const override { return m_line.Target(); }
    void Resolve(const QString& target, QObject* context, ResolvedFn done) override {
        m_line.Resolve(target, context, std::move(done));
    }
    void Open(const QString& target) override;
    void Send(const std::uint8_t* frame, int count) override;
    void Close() override;
    bool IsOpen() const override { return m_line.IsOpen(); }
    LineFigures Figures(int leds) const override { return m_line.Figures(leds); }

private:
    // Runs `step` on the line's worker; its failure is thrown here.
    void OnLine(const std::function<void()>& step);

    FrameSink& m_line;
    PreviewSink& m_preview;
    bool m_ending = false;
};

// Output choices of an entry that involve the preview window (kept in the application settings next
// to "" for the serial port and the network targets' texts, which never start with "*").
namespace PreviewOutput {
// Live output into the preview window only.
inline const QString Only = QStringLiteral("*preview");
// Prefix of "the line after it and the preview window".
inline const QString AlsoPrefix = QStringLiteral("*preview+");
inline bool IsOnly(const QString& output) {
    return output == Only;
}
inline bool HasPreview(const QString& output) {
    return output == Only || output.startsWith(AlsoPrefix);
}
// The line of an output ("" the serial port, or a network target); empty for the preview only.
inline QString LineOf(const QString& output) {
    return output.startsWith(AlsoPrefix) ? output.mid(AlsoPrefix.size())
                                         : (output == Only ? QString() : output);
}
} // namespace PreviewOutput
