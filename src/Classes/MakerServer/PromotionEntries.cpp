/*
 * Fetches the two promotion entries from the maker's server, keeps them in user defaults, and
 * caches each entry's icon in the documents folder. fetch sends a background GET that the HTTP
 * cache may answer. takeAnswer then keeps the stored entry when there is no answer and one is
 * already stored. Otherwise it stores the parsed entry, or the built-in one when the answer is
 * refused, and fetches that entry's icon. The icon file is replaced only by bytes that decode, so
 * a failed fetch leaves the cached file in place.
 */
#include "src/Classes/MakerServer/PromotionEntries.h"

#include "platform/foundation/Beneath.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/ImageCodec.h"
#include "src/Classes/AppDelegate/OpenableLinks.h"
#include "src/Classes/Keys.h"

#include <algorithm>

namespace {

constexpr size_t shortestAnswer = 11;
constexpr char moreApps[] = "More Apps";

struct EntryKeys {
    const char* text;
    const char* icon;
    const char* link;
    const char* path;
    const char* iconFile;
};

EntryKeys keysOf(PromotionEntries::Which which)
{
    // Any value other than First maps to the second entry's keys, path and icon file.
    if (which == PromotionEntries::Which::First)
        return {keys::promoText, keys::promoIcon, keys::promoURL, "/promo/", "PromoIcon@@2x.png"};
    return {keys::promo2Text, keys::promo2Icon, keys::promo2URL, "/promo2/", "Promo2Icon@@2x.png"};
}

}

Result<PromotionEntries::Entry> PromotionEntries::entryFromAnswer(Which which, const std::string& answer) const
{
    if (answer.size() < shortestAnswer)
        return makeError("shorter than " + std::to_string(shortestAnswer) + " bytes");
    // Only printable ASCII from 0x20 to 0x7E is accepted, so a trailing newline or tab refuses the
    // answer.
    if (!std::all_of(answer.begin(), answer.end(), [](unsigned char c) { return c >= 0x20 && c < 0x7F; }))
        return makeError("not plain ASCII text");
    std::vector<std::string> fields;
    size_t start = 0;
    for (size_t bar; (bar = answer.find('|', start)) != std::string::npos; start = bar + 1)
        fields.push_back(answer.substr(start, bar - start));
    fields.push_back(answer.substr(start));
    if (fields.size() != 3)
        return makeError(std::to_string(fields.size()) + " fields in place of 3");
    if (links::schemeOf(fields[1]) != "https")
        return makeError("an icon address that is not https");
    // The offer-wall link is accepted as it is; any other link must pass links::isOpenable.
    if (fields[2] != offerWallLink && !links::isOpenable(fields[2]))
        return makeError("a link that is not a web or store address");
    // The second entry always shows the same text; its answer's first field is not used.
    return Entry{which == Which::First ? fields[0] : localized(moreApps), fields[1], fields[2]};
}

PromotionEntries::Entry PromotionEntries::fallbackEntry(Which which) const
{
    if (which == Which::First)
        return {"Clipora Video Editor", m_server.url("/promo/icons/clipora.png"), m_server.url("/apps/clipora")};
    return {localized(moreApps), m_server.url("/promo/icons/offerwall.png"), offerWallLink};
}

std::filesystem::path PromotionEntries::iconFile(Which which) const { return m_documents / keysOf(which).iconFile; }

void PromotionEntries::fetch(Which which)
{
    net::HttpRequest request = m_server.request(keysOf(which).path);
    request.cachePolicy = net::CachePolicy::ReturnCacheDataElseLoad;
    // shared_from_this keeps the object alive until the answer arrives, so a shared_ptr must
    // already own it when fetch is called.
    net::HttpClient::shared().sendAsync(
        std::move(request),
        [self = shared_from_this(), which](Result<net::HttpResponse> answer) { self->takeAnswer(which, answer); },
        dispatch::globalQueue(dispatch::Priority::Background));
}

void PromotionEntries::takeAnswer(Which which, const Result<net::HttpResponse>& answer)
{
    const char* path = keysOf(which).path;
    // No answer (the network or the server failed): the stored entry stays with the icon cached for it. The
    // built-in entry in its place would keep that icon, as its own icon cannot be fetched either and a failed
    // fetch keeps the cached one: another application's name and link beside this one's picture.
    const bool noAnswer = !answer || answer->status >= 500;
    // Statuses of 500 and above count as no answer. A 3xx or 4xx is an answer, and it falls
    // through to the built-in entry.
    if (noAnswer && UserDefaults::standardUserDefaults().hasKey(keysOf(which).link)) {
        zlog::warning("Promotion of ", path, " not fetched (",
                      !answer ? answer.error().message : "status " + std::to_string(answer->status),
                      "); the stored entry stays");
        return;
    }
    // An answer the application refuses gives the built-in entry, and the built-in entry's own icon.
    Result<Entry> entry = noAnswer ? Result<Entry>(makeError("no answer"))
        : answer->status != 200    ? Result<Entry>(makeError("status " + std::to_string(answer->status)))
                                   : entryFromAnswer(which, answer->bodyText());
    if (!entry) {
        zlog::warning("Promotion answer of ", path, " refused: ", entry.error().message);
        entry = fallbackEntry(which);
    }
    store(which, *entry);
    fetchIcon(which, entry->icon);
}

void PromotionEntries::store(Which which, const Entry& entry)
{
    const EntryKeys k = keysOf(which);
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    defaults.setString(entry.text, k.text);
    defaults.setString(entry.icon, k.icon);
    defaults.setString(entry.link, k.link);
    // A failed save is only logged, and takeAnswer goes on to fetch the icon.
    if (Result<void> saved = defaults.synchronize(); !saved)
        zlog::error("Promotion entry not saved: ", saved.error().message);
}

void PromotionEntries::fetchIcon(Which which, const std::string& address)
{
    net::HttpRequest request(address);
    request.httpsOnly = true;
    request.timeout = MakerServer::timeout;
    request.maxBodyBytes = maxIconBytes;
    // A blocking send. When reached from fetch's completion, it runs on that background queue.
    Result<net::HttpResponse> answer = net::HttpClient::shared().send(request);
    if (!answer || answer->status != 200) {
        zlog::warning("Promotion icon not fetched; the cached one stays");
        return;
    }
    // Decoding only checks the bytes; the raw body is what gets written, not a re-encoded image.
    if (!imagecodec::decode(answer->body)) {
        zlog::warning("Promotion icon answer is not an image; the cached one stays");
        return;
    }
    (void)beneath::makeOwnFolder(m_documents);   // a folder that cannot be made fails the write
    // An atomic write, so readers see either the old icon or the whole new one.
    if (Result<void> written = files::writeAtomically(iconFile(which), answer->body); !written)
        zlog::error("Promotion icon not saved: ", written.error().message);
}
