// Reading the maker's list of other applications as its server sends it.
#include "src/qxapps/qxapps.h"

#include "platform/foundation/Log.h"
#include "src/Classes/AppDelegate/OpenableLinks.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cctype>
#include <limits>
#include <mutex>
#include <vector>

namespace {

std::string contentOf(xmlNode* node)
{
    xmlChar* text = xmlNodeGetContent(node);
    if (!text)
        return {};
    std::string value(reinterpret_cast<const char*>(text));
    xmlFree(text);
    return value;
}

// The children that count: blank text between elements is layout, anything else (comments included) is a node.
std::vector<xmlNode*> countedChildren(xmlNode* element)
{
    std::vector<xmlNode*> children;
    for (xmlNode* child = element->children; child; child = child->next)
        if (!xmlIsBlankNode(child))
            children.push_back(child);
    return children;
}

// The name as the document writes it: libxml2 keeps a prefix apart from the local name, so that "x:app" of a
// namespace of its own would otherwise pass for "app".
bool hasQualifiedName(const xmlNode* node, const char* name)
{
    const bool prefixed = node->ns && node->ns->prefix;
    return !prefixed && xmlStrEqual(node->name, BAD_CAST name);
}

struct XmlDocument {
    xmlDoc* doc;
    ~XmlDocument()
    {
        if (doc)
            xmlFreeDoc(doc);
    }
};

}

int32_t qxapps::parseInteger(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    int64_t value = 0;
    constexpr int64_t beyond = int64_t(std::numeric_limits<int32_t>::max()) + 2;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min(beyond, value * 10 + (text[i] - '0'));
    if (negative)
        value = -value;
    return int32_t(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

plist::Array qxapps::parseApps(const std::string& xml)
{
    if (xml.size() > maxListBytes) {
        zlog::warning("Other applications: an answer over ", maxListBytes, " bytes is not read");
        return {};
    }
    static std::once_flag initialised;
    std::call_once(initialised, [] { xmlInitParser(); });
    // No network and no entity substitution: the document can reach nothing beyond its own bytes.
    const int options =
        XML_PARSE_NOBLANKS | XML_PARSE_NOCDATA | XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    XmlDocument document{xmlReadMemory(xml.data(), int(xml.size()), nullptr, nullptr, options)};
    xmlNode* root = document.doc ? xmlDocGetRootElement(document.doc) : nullptr;
    if (!root) {
        zlog::warning("Other applications: the answer is not an XML document");
        return {};
    }
    std::vector<std::pair<int32_t, plist::Dict>> records;
    for (xmlNode* app = root->children; app; app = app->next) {
        if (app->type != XML_ELEMENT_NODE || !hasQualifiedName(app, "app"))
            continue;
        const std::vector<xmlNode*> fields = countedChildren(app);
        if (fields.size() != 4)
            continue;
        const std::string appleID = contentOf(fields[2]);
        if (!links::isStoreIdentifier(appleID)) {
            zlog::warning("Other applications: a record whose store identifier is not a number is left out");
            continue;
        }
        const int32_t priority = parseInteger(contentOf(fields[3]));
        records.push_back({priority,
                           plist::Dict{{"appid", parseInteger(contentOf(fields[0]))},
                                       {"appname", contentOf(fields[1])},
                                       {"appleid", appleID},
                                       {"priority", priority}}});
    }
    std::stable_sort(records.begin(), records.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    plist::Array list;
    for (auto& record : records)
        list.push_back(std::move(record.second));
    return list;
}
