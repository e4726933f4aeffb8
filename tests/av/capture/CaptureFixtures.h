#pragma once
#include "platform/av/capture/CaptureSession.h"
#include "platform/av/capture/device/CaptureAuthorization.h"
#include "platform/av/capture/device/CaptureDevice.h"
#include "platform/av/capture/device/CaptureDeviceInput.h"
#include "platform/av/simulation/CaptureSystem.h"
#include "platform/dispatch/Dispatch.h"
#include "tests/support/HangLimit.h"
#include "tests/support/TempHome.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

// Capture tests run one simulated phone on the manual clock, with camera access granted.
namespace capturefixtures {

std::shared_ptr<av::CaptureDevice> camera(av::DeviceType type, av::DevicePosition position = av::DevicePosition::Back);
// The camera's '420v' format of that size.
av::CaptureDeviceFormatRef format(const av::CaptureDevice& device, int width, int height);
void useFormat(av::CaptureDevice& device, int width, int height);

// A session with the camera as its input, running it in its 640 x 480 format, with the given outputs.
struct RunningCamera {
    std::shared_ptr<av::CaptureSession> session;
    std::shared_ptr<av::CaptureDevice> device;
};
RunningCamera runCamera(const std::shared_ptr<av::CaptureDevice>& device,
                        const std::vector<std::shared_ptr<av::CaptureOutput>>& outputs, int width = 640,
                        int height = 480);

class CaptureTest : public TempHome {
protected:
    void SetUp() override;
    void TearDown() override;
    // Chooses the simulated phone (a host identifier gives the unknown one).
    void usePhone(const std::string& machineIdentifier);
};

// Names of calls in the order they came, from any thread.
class CallLog {
public:
    void add(std::string call)
    {
        std::lock_guard lock(m_mutex);
        m_calls.push_back(std::move(call));
    }
    std::vector<std::string> calls() const
    {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }
    bool contains(const std::string& call) const
    {
        std::lock_guard lock(m_mutex);
        for (const auto& c : m_calls)
            if (c == call)
                return true;
        return false;
    }
    // Runs the main queue until `call` has come; the limit only guards against a hang.
    bool waitFor(const std::string& call, double seconds = hangLimit) const
    {
        return dispatch::RunLoop::main().runUntil([&] { return contains(call); }, seconds);
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_calls;
};

}
