/*
 * Runs output jobs on a thread of their own and gives the serial line's per-frame figures.
 * OutputWorker turns each job into a queued call on a QObject that lives in its thread. FrameSink
 * creates the worker on first use. In EndWorker it abandons the line, queues Close and destroys
 * the worker, whose destructor lets the queue drain before the thread quits.
 */
#include "output/FrameSink.h"

#include <QMetaObject>
#include <QObject>
#include <QThread>

LineFigures SerialLineFigures(int leds) {
    LineFigures figures;
    figures.FrameBytes = 3 * leds + 5;
    // Counts 10 bit times per byte at 115200 baud. Example: 256 LEDs give 773 bytes, about 67.1 ms
    // per frame and about 14.9 fps.
    figures.FrameMs = figures.FrameBytes * 10 * 1000.0 / 115200;
    figures.MaxFps = 1000.0 / figures.FrameMs;
    return figures;
}

OutputWorker::OutputWorker() : m_thread(std::make_unique<QThread>()), m_context(new QObject) {
    m_thread->setObjectName(QStringLiteral("KelvornOutput"));
    m_context->moveToThread(m_thread.get());
    m_thread->start();
}

OutputWorker::~OutputWorker() {
    // The quit is queued behind the jobs, so they all run first.
    QThread* thread = m_thread.get();
    QMetaObject::invokeMethod(
        m_context, [thread] { thread->quit(); }, Qt::QueuedConnection);
    m_thread->wait();
    delete m_context;
}

void OutputWorker::Post(std::function<void()> job) {
    QMetaObject::invokeMethod(m_context, std::move(job), Qt::QueuedConnection);
}

void OutputWorker::Run(const std::function<void()>& job) {
    // On the worker's own thread the job runs inline, because a blocking queued call to its own
    // thread would wait for itself forever.
    if (QThread::currentThread() == m_thread.get()) {
        job();
        return;
    }
    QMetaObject::invokeMethod(m_context, job, Qt::BlockingQueuedConnection);
}

FrameSink::~FrameSink() = default;

OutputWorker& FrameSink::Worker() {
    if (!m_worker)
        m_worker = std::make_unique<OutputWorker>();
    return *m_worker;
}

void FrameSink::Resolve(const QString& target, QObject*, ResolvedFn done) {
    done(target, QString());
}

void FrameSink::EndWorker() {
    if (!m_worker)
        return;
    // Ending never waits for a line that does not take its bytes.
    Abandon();
    // Close is queued behind any pending jobs. The worker's destructor waits for them all, so
    // Close runs while the derived sink's members are still alive.
    m_worker->Post([this] { Close(); });
    m_worker.reset();
}
