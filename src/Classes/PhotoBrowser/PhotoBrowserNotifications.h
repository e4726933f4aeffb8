#pragma once
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "platform/foundation/NotificationCenter.h"
#include "src/Classes/PhotoBrowser/PreviewEntry.h"

// The talk between the photo browser and the screen that opened it, on the default notification centre under the
// system's own names: the browser's selection changes and save and delete requests, and the completion sent back
// once a requested batch is done. Posting and observing go through these functions only, so both ends deal in
// entries, which travel as the notification's objects. Main thread: every post is delivered before it returns.
namespace browsernotes {

inline constexpr char selectUnselectNotification[] = "FULL_PREVIEW_IMAGE_SELECT_UNSELECT";
inline constexpr char savedNotification[] = "FULL_PREVIEW_IMAGE_SAVED";
inline constexpr char deletedNotification[] = "FULL_PREVIEW_IMAGE_DELETED";
inline constexpr char saveDeleteCompletedNotification[] = "SAVE_DELETE_COMPLETED";

// One registration with the default centre, removed when dropped or reset.
class Observation {
public:
    Observation() = default;
    explicit Observation(NotificationCenter::Token token) : m_token(token) {}
    Observation(Observation&& other) noexcept : m_token(std::exchange(other.m_token, std::nullopt)) {}
    Observation& operator=(Observation&& other) noexcept;
    Observation(const Observation&) = delete;
    Observation& operator=(const Observation&) = delete;
    ~Observation() { reset(); }

    void reset();

private:
    std::optional<NotificationCenter::Token> m_token;
};

// The browser (the sender) toggled `entry`, which carries its new isSelected.
void postSelectUnselect(const void* browser, const PreviewEntry& entry);
// Save, or delete, `entries` (the current one, or every selected one, possibly none).
void postSaved(const void* browser, const std::vector<PreviewEntry>& entries);
void postDeleted(const void* browser, const std::vector<PreviewEntry>& entries);
// The screen (the sender) is done with a batch the browser asked for.
void postSaveDeleteCompleted(const void* screen);

// Each observes every sender. A post of these names that carries no entries (not made through this file) reaches
// the handler without them: a selection change without its photo, an empty batch.
[[nodiscard]] Observation observeSelectUnselect(std::function<void(const PreviewEntry& entry)> handler);
[[nodiscard]] Observation observeSaved(std::function<void(const std::vector<PreviewEntry>& entries)> handler);
[[nodiscard]] Observation observeDeleted(std::function<void(const std::vector<PreviewEntry>& entries)> handler);
[[nodiscard]] Observation observeSaveDeleteCompleted(std::function<void()> handler);

}
