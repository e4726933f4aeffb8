#pragma once

// The capture screen's shooting runs as the application's life cycle and its URL entries drive them. Main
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
    virtual void setShouldStartAutoOnAfterSessionReady(bool start) = 0;
    // Answers YES, and shows the limit alert, when the photo limit is reached.
    virtual bool checkForPhotosLimit() = 0;
    // A run begins here without the shutter: its photos join the newest group (a new one only where the store
    // has none open), as the automatic start's do; only the shutter opens a group of its own.
    virtual void joinNewestPhotoGroup() = 0;
    virtual void checkForCountDown() = 0;
    virtual void startCapturingPhotos() = 0;
    // The process ends: the stopped run's last photos are stored and its auto-save finished, waiting up to
    // `seconds` (real time); an auto-save still unfinished then goes on at the next start.
    virtual void finishShootingBeforeQuit(double seconds) = 0;
};
