// Prints the time to read a Flickr answer into its dictionary next to libxml2's own parse of the same bytes, for
// an answer at the size cap made of one repeated element (the shape that made the reader quadratic) and for a
// photo list of the same size. The reader runs off the main queue, but it must stay linear: it fails when it
// takes more than `aim` times the parse.
#include "bench/Smoke.h"
#include "platform/services/FlickrAPIRequest.h"
#include "platform/services/FlickrResponse.h"

#include <libxml/parser.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

double secondsOf(const std::function<void()>& work)
{
    auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// An answer of `element` repeated up to the size cap.
std::string answerOf(const std::string& element, size_t bytes)
{
    std::string answer = "<rsp stat=\"ok\"><photos>";
    while (answer.size() + element.size() + 18 < bytes)
        answer += element;
    return answer + "</photos></rsp>";
}

bool measure(const char* what, const std::string& answer, size_t expected, double aim)
{
    const std::span bytes(reinterpret_cast<const uint8_t*>(answer.data()), answer.size());
    const int rounds = benchSmoke() ? 1 : 7;
    std::vector<double> reads, parses;
    size_t count = 0;
    for (int round = 0; round < rounds; ++round) {
        parses.push_back(secondsOf(
            [&] { xmlFreeDoc(xmlReadMemory(answer.data(), int(answer.size()), nullptr, nullptr, XML_PARSE_NONET)); }));
        reads.push_back(secondsOf([&] {
            auto read = flickr::parseRestResponse(bytes);
            const plist::Value photos = read ? (*read)["photos"] : plist::Value();
            count = photos["photo"].arrayPtr() ? photos["photo"].arrayPtr()->size() : 0;
        }));
    }
    std::sort(reads.begin(), reads.end());
    std::sort(parses.begin(), parses.end());
    const double read = reads[reads.size() / 2], parse = parses[parses.size() / 2], ratio = read / parse;
    // A smoke run's single sub-millisecond round is at the mercy of the scheduler: only its count is checked.
    const bool ok = count == expected && (ratio <= aim || benchSmoke());
    std::printf("%-40s %9.3f ms   libxml2 parse %9.3f ms   ratio %.1f (aim <= %.0f)%s\n", what, read * 1e3, parse * 1e3,
                ratio, aim, ok ? "" : "  MISSED");
    if (count != expected)
        std::fprintf(stderr, "error: %s: %zu elements read of %zu\n", what, count, expected);
    return ok;
}

}

int main()
{
    const size_t bytes = benchSmoke() ? 16 * 1024 : FlickrAPIRequest::maxAnswerBytes;
    const std::string empty = "<photo/>";
    const std::string listed =
        "<photo id=\"53012345678\" owner=\"12345678@N00\" secret=\"abcdef0123\" title=\"Burst\"/>";
    const std::string repeated = answerOf(empty, bytes), list = answerOf(listed, bytes);
    auto countOf = [](const std::string& answer, const std::string& element) {
        return (answer.size() - std::string("<rsp stat=\"ok\"><photos></photos></rsp>").size()) / element.size();
    };
    // Building a dictionary per element costs about what the parse does; a quadratic reader costs hundreds of times it.
    bool ok = measure("answer of repeated empty elements", repeated, countOf(repeated, empty), 10);
    ok = measure("photo list", list, countOf(list, listed), 10) && ok;
    if (!ok) {
        std::fprintf(stderr, "error: reading Flickr answers missed its aim\n");
        return 1;
    }
    return 0;
}
