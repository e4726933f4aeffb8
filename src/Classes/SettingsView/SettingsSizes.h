#pragma once
#include "platform/foundation/NotificationCenter.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

// The two sizes the Settings screen shows, the photo store's and the Turbo recording's, counted on a global queue: a
// walk of the store takes as long as the store is big, and the screen never waits for it; each size row shows its
// figure when it comes. A count asked for while one runs is made once more after it, so the figures end up no older
// than the last asking. A count under way stops when the application terminates (or this goes), so a quit never waits
// for it. Main thread.
class SettingsSizes : public std::enable_shared_from_this<SettingsSizes> {
public:
    struct Sizes {
        uint64_t session = 0;   // the photo store's, in megabytes of 10^6 bytes
        uint64_t turbo = 0;     // the Turbo recording's
        bool operator==(const Sizes&) const = default;
    };
    // Counts both on a global queue; the figures of a count that `stopped` ended are dropped.
    using Count = std::function<Sizes(const std::function<bool()>& stopped)>;

    // `counted` is told on the main queue, after each count, that sizes() holds its figures.
    static std::shared_ptr<SettingsSizes> create(Count count, std::function<void()> counted);
    // The application's count: the store in the folder `store`, and the recording's movies in `recording`
    // (settingsrows::folderSizeMB and turboFilesSizeMB).
    static Count storeAndRecording(std::filesystem::path store, std::filesystem::path recording);
    SettingsSizes(Count count, std::function<void()> counted);
    ~SettingsSizes();

    // Counts again.
    void refresh();
    // The last count's figures; none until the first count ends.
    const std::optional<Sizes>& sizes() const { return m_sizes; }
    bool counting() const { return m_counting; }

private:
    void countEnded(const Sizes& sizes);

    Count m_count;
    std::function<void()> m_counted;
    std::optional<Sizes> m_sizes;
    bool m_counting = false;
    bool m_countAgain = false;
    // Set when the application terminates or this goes; read by the count under way.
    std::shared_ptr<std::atomic<bool>> m_stopped = std::make_shared<std::atomic<bool>>(false);
    std::optional<NotificationCenter::Token> m_terminateObserver;
};
