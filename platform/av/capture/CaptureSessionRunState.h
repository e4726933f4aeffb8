#pragma once

namespace av {

// A capture session's run state: configuration under way, running, interrupted. Each change says whether it
// happened, so that the session starts or stops its frames and sound and posts its notifications only then.
// Held by the session, guarded by its mutex.
class CaptureSessionRunState {
public:
    void beginConfiguration() { ++m_configurationDepth; }
    // False (and logged) without a beginConfiguration to end.
    bool commitConfiguration();
    bool isConfiguring() const { return m_configurationDepth > 0; }

    // Throws between beginConfiguration and commitConfiguration, as the platform does; false when running already.
    bool start();
    // False when not running.
    bool stop();
    // A runtime error stops the session whatever it was doing.
    void fail() { m_running = false; }
    void interrupt() { m_interrupted = true; }
    // False when not interrupted.
    bool endInterruption();

    bool isRunning() const { return m_running; }
    bool isInterrupted() const { return m_interrupted; }
    // Frames and sound are made while running and not interrupted.
    bool isProducing() const { return m_running && !m_interrupted; }

private:
    int m_configurationDepth = 0;
    bool m_running = false;
    bool m_interrupted = false;
};

}
