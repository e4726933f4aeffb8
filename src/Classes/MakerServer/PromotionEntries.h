#pragma once
#include "platform/foundation/Result.h"
#include "platform/net/HttpClient.h"
#include "src/Classes/MakerServer/MakerServer.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

// The two promotion entries the More and Settings screens show: a text, an icon and a link each, read from the
// maker's server on every launch, kept in the settings, their icons cached in Documents.
class PromotionEntries : public std::enable_shared_from_this<PromotionEntries> {
public:
    enum class Which { First, Second };

    struct Entry {
        std::string text;
        std::string icon;   // an https address
        std::string link;   // a web or store address, or "OFFER-WALL"
        bool operator==(const Entry&) const = default;
    };

    static constexpr size_t maxIconBytes = 1024 * 1024;
    static constexpr char offerWallLink[] = "OFFER-WALL";

    PromotionEntries(MakerServer server, std::filesystem::path documents)
        : m_server(std::move(server)), m_documents(std::move(documents))
    {
    }

    // Each fetches its entry in the background.
    void getPromoLinks() { fetch(Which::First); }
    void getPromo2Links() { fetch(Which::Second); }

    // The entry an answer gives, or an error that says why it is refused: an answer of fewer than 11 bytes,
    // not plain ASCII, not exactly three "|"-separated fields, or with an icon that is not https or a link
    // that is not a web or store address.
    Result<Entry> entryFromAnswer(Which which, const std::string& answer) const;
    Entry fallbackEntry(Which which) const;
    std::filesystem::path iconFile(Which which) const;

    // What one answer does: a good answer replaces the stored entry and its icon; one the application refuses
    // (short, malformed, not found) stores the fallback entry and fetches its icon; no answer (offline, a server
    // error) leaves a stored entry as it is, storing the fallback only when none is stored yet.
    void takeAnswer(Which which, const Result<net::HttpResponse>& answer);

private:
    void fetch(Which which);
    void store(Which which, const Entry& entry);
    // Replaces the cached icon only with a 200 answer that decodes as an image.
    void fetchIcon(Which which, const std::string& address);

    MakerServer m_server;
    std::filesystem::path m_documents;
};
