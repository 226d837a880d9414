#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <memory>
#include <vector>

// GIF delays in centiseconds for frames lasting `frameMs` milliseconds each, without drift: frame k
// ends at the sum of the durations up to it rounded to centiseconds, so the delays add up to the whole
// duration rounded to a centisecond, however many frames there are.
std::vector<int> CentisecondDelays(const std::vector<double>& frameMs);

// Writes an animated GIF (GIF89a, looping endlessly) frame by frame into memory through giflib.
// Each frame gets a palette of its own: its exact colours when it has at most 256, otherwise the 256
// most frequent, with every other colour drawn as the nearest of them.
class GifEncoder {
public:
    // Starts a GIF of `size`; throws KelvornError when giflib cannot start one.
    explicit GifEncoder(QSize size);
    ~GifEncoder();
    GifEncoder(const GifEncoder&) = delete;
    GifEncoder& operator=(const GifEncoder&) = delete;

    // Adds a frame (converted to `size` colours; scaled when it has another size) shown for
    // `delayCs` centiseconds. Throws KelvornError when giflib fails.
    void Add(const QImage& frame, int delayCs);
    // Ends the GIF and returns its bytes. Throws KelvornError when giflib fails.
    QByteArray Finish();

    int FrameCount() const { return m_frames; }

private:
    struct EncoderState;
    std::unique_ptr<EncoderState> m_state;
    QSize m_size;
    int m_frames = 0;
};
