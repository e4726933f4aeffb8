#pragma once

namespace services {

struct Vector3 {
    double x = 0, y = 0, z = 0;
};

// The device's turn from lying flat, face up, top toward north: rotations about the long axis (roll), the
// side-to-side axis (pitch) and the vertical (yaw), in radians.
struct Attitude {
    double roll = 0;
    double pitch = 0;
    double yaw = 0;
};

// One sample of the platform's device motion. Gravity is in units of g in the device's own axes (x to the
// right, y to the top, z out of the screen).
struct DeviceMotion {
    Attitude attitude;
    Vector3 gravity;
    Vector3 userAcceleration;
    Vector3 rotationRate;
    double timestamp = 0;   // seconds on the run loop's clock
};

// Gravity as the device at `attitude` feels it: (sin r cos p, -sin p, -cos r cos p), so flat face up gives
// (0, 0, -1) and upright in portrait (pitch a quarter turn) gives (0, -1, 0).
Vector3 gravityForAttitude(const Attitude& attitude);

}
