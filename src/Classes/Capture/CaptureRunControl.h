#pragma once

// The capture screen's shooting runs as the application's life cycle drives them. Main
// thread.
class CaptureRunControl {
public:
    virtual ~CaptureRunControl() = default;

    virtual void setIsValidImageCaptureCall(bool valid) = 0;
    // Stops a running count-down; answers whether a self-timer was set for the run.
    virtual bool resetTimer() = 0;
    virtual bool sessionRunning() const = 0;
    virtual void Stop() = 0;
    virtual bool canStartCapture() const = 0;
    virtual void checkForCountDown() = 0;
    // The process ends: the stopped run's last photos are stored and its auto-save finished, waiting up to
    // `seconds` (real time); an auto-save still unfinished then goes on at the next start.
    virtual void finishShootingBeforeQuit(double seconds) = 0;
};
