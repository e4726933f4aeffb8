#pragma once
#include <cstdint>

// The torch button's state on the capture and lock screens, numbered as the flash setting stores it: a tap
// cycles the first four, and the torch and flash panel adds the two Turbo choices.
enum class TorchState : int64_t {
    FlashOff = 0,
    FlashAuto = 1,
    FlashOn = 2,
    Light = 3,   // the torch always on; on the front camera, the white screen at full brightness
    TurboTorch = 1001,
    TurboAutomatic = 1002,
};

// The state a tap on the torch button gives: off → automatic → on → light → off. A Turbo choice moves on by
// its number, as the stored value always has (1001 to flash on, 1002 to light).
constexpr TorchState nextTorchState(TorchState state) { return TorchState((int64_t(state) + 1) % 4); }
