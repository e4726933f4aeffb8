#pragma once
#include <functional>
#include <string>

// A custom alert's button: its title, and a block to run when it is pressed (a plain title has none).
struct PZAlertAction {
    std::string title;
    std::function<void()> block;

    static PZAlertAction titled(std::string title) { return {std::move(title), {}}; }
    static PZAlertAction withBlock(std::string title, std::function<void()> block)
    {
        return {std::move(title), std::move(block)};
    }
};
