/*
 * Reads what Flickr sends back. Its XML REST answers are parsed with libxml2 into plist
 * dictionaries, and stringAtKeyPath walks those with dotted paths. Form-encoded OAuth token
 * answers and authorisation callback URLs are checked character by character before their values
 * are handed on. The functions share no state.
 */
#include "platform/services/FlickrResponse.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <map>
#include <memory>

namespace flickr {

namespace {

// Frees the parsed document on every return path once the unique_ptr leaves scope.
struct DocumentDeleter {
    void operator()(xmlDoc* document) const { xmlFreeDoc(document); }
};

// A null libxml string reads as empty.
std::string text(const xmlChar* value) { return value ? reinterpret_cast<const char*>(value) : ""; }

// Linear in the element's size: the children of each name are gathered first and placed once, so a name that
// repeats thousands of times never copies the list built so far.
plist::Dict elementToDict(xmlNode* element)
{
    // Attributes enter first as one-element arrays, and child elements join the array of their
    // name. An attribute and a child with the same name therefore end up as a two-element array.
    std::map<std::string, plist::Array> named;
    for (xmlAttr* attribute = element->properties; attribute; attribute = attribute->next) {
        // The value's text comes out in a new buffer, which is copied and then released with
        // xmlFree.
        xmlChar* value = xmlNodeListGetString(element->doc, attribute->children, 1);
        named[text(attribute->name)] = plist::Array{plist::Value(text(value))};
        xmlFree(value);
    }
    std::string content;
    // Text and CDATA pieces are joined in order, so text split around child elements still ends up
    // in one string.
    for (xmlNode* child = element->children; child; child = child->next) {
        if (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE)
            content += text(child->content);
        else if (child->type == XML_ELEMENT_NODE)
            named[text(child->name)].push_back(plist::Value(elementToDict(child)));
    }
    plist::Dict dict;
    // A name seen once holds its value alone; a repeated one holds the array. For example, <rsp
    // stat="ok"><photoid>123</photoid></rsp> gives {stat: "ok", photoid: {_text: "123"}}.
    for (auto& [name, values] : named)
        dict.emplace(name, values.size() == 1 ? std::move(values.front()) : plist::Value(std::move(values)));
    // Whitespace-only text, such as indentation between elements, is dropped. "_text" is assigned
    // last, so it replaces an attribute or child of that name.
    if (content.find_first_not_of(" \t\r\n") != std::string::npos)
        dict["_text"] = plist::Value(content);
    return dict;
}

bool isAscii(std::span<const uint8_t> bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](uint8_t byte) { return byte >= 0x20 && byte < 0x7F; });
}

}

Result<plist::Dict> parseRestResponse(std::span<const uint8_t> xml)
{
    // An empty answer is refused before libxml sees it.
    if (xml.empty())
        return makeError("an empty answer");
    // No network access and no entity expansion: the answer is data, never instructions.
    std::unique_ptr<xmlDoc, DocumentDeleter> document(
        xmlReadMemory(reinterpret_cast<const char*>(xml.data()), int(xml.size()), nullptr, nullptr,
                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    // A parse failure leaves the document null, and a document with no root element is refused the
    // same way.
    xmlNode* root = document ? xmlDocGetRootElement(document.get()) : nullptr;
    if (!root)
        return makeError("an answer that is not XML");
    return elementToDict(root);
}

std::optional<std::string> stringAtKeyPath(const plist::Dict& dict, std::string_view keyPath)
{
    const plist::Dict* current = &dict;
    while (true) {
        // For "err.code", the walk looks up "err", steps into that dictionary, then finds "code"
        // with no dot left and answers its string.
        const size_t dot = keyPath.find('.');
        const std::string key(keyPath.substr(0, dot));
        auto it = current->find(key);
        if (it == current->end())
            return std::nullopt;
        if (dot == std::string_view::npos) {
            // A leaf that is not a string gives nullopt. For example, "photoid" alone is a
            // dictionary, so the id needs "photoid._text".
            if (!it->second.isString())
                return std::nullopt;
            return it->second.stringOr("");
        }
        // A step that yields no dictionary ends the walk with nullopt.
        current = it->second.dictPtr();
        if (!current)
            return std::nullopt;
        keyPath.remove_prefix(dot + 1);
    }
}

std::string uploadedPhotoID(const plist::Dict& response)
{
    return stringAtKeyPath(response, "photoid._text").value_or("");
}

bool isTokenText(std::string_view text)
{
    // Space and control bytes are refused along with anything outside ASCII. The length must be 1
    // to 512.
    return !text.empty() && text.size() <= 512
        && std::all_of(text.begin(), text.end(), [](unsigned char c) { return c > 0x20 && c < 0x7F; });
}

// With a repeated name, the first pair wins.
std::string valueOf(const net::QueryItems& items, std::string_view name)
{
    for (const auto& [key, value] : items)
        if (key == name)
            return value;
    return {};
}

Result<net::QueryItems> parseTokenAnswer(std::span<const uint8_t> body)
{
    if (body.empty())
        return makeError("an empty token answer");
    // Every byte must be 0x20 to 0x7E, so line breaks and control bytes refuse the whole answer.
    if (!isAscii(body))
        return makeError("a token answer that is not plain ASCII");
    Result<net::QueryItems> items =
        net::parseQuery(std::string_view(reinterpret_cast<const char*>(body.data()), body.size()));
    if (!items)
        return makeError("a malformed token answer");
    // Both must pass, and the message never repeats what was received.
    if (!isTokenText(valueOf(*items, "oauth_token")) || !isTokenText(valueOf(*items, "oauth_token_secret")))
        return makeError("a token answer without a token and its secret");
    return items;
}

std::optional<OAuthCallback> extractOAuthCallback(const std::string& url, const std::string& callbackURL)
{
    const std::string prefix = callbackURL + "?";
    if (url.compare(0, prefix.size(), prefix) != 0)
        return std::nullopt;
    const std::string query = url.substr(prefix.size());
    // Any fragment refuses the whole callback.
    if (query.find('#') != std::string::npos)
        return std::nullopt;
    Result<net::QueryItems> items = net::parseQuery(query);
    if (!items)
        return std::nullopt;
    OAuthCallback callback{valueOf(*items, "oauth_token"), valueOf(*items, "oauth_verifier")};
    if (!isTokenText(callback.token) || !isTokenText(callback.verifier))
        return std::nullopt;
    return callback;
}

}
