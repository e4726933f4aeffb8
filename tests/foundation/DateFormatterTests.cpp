/*
 * Checks that DateFormatter writes a date, given in seconds since the epoch, by a pattern, a time
 * zone and a locale, and reads text back only when the pattern covers all of it with valid values.
 */
#include "platform/foundation/DateFormatter.h"

#include <gtest/gtest.h>

namespace dateformattertests {

TEST(DateFormatter, FormatsThePlatformPatternsInUtc)
{
    const double march5 = 1'709'647'629.129;   // 2024-03-05 14:07:09.129 UTC
    const double december30 = 1'735'567'200;   // 2024-12-30 14:00:00 UTC, in the first week of 2025
    struct Case {
        const char* pattern;
        double date;
        const char* expected;
    };
    // Fractions are cut rather than rounded, so .129 under SS gives 12; -1 is the second before
    // the epoch, so earlier dates format too.
    for (const auto& [pattern, date, expected] : std::initializer_list<Case>{
             {"yyyy:MM:dd HH:mm:ss", march5, "2024:03:05 14:07:09"},
             {"HH:mm:ss.SS", march5, "14:07:09.12"},
             {"dd MMM yyyy", march5, "05 Mar 2024"},
             {"MMM d yyyy  HH:mm:ss", march5, "Mar 5 2024  14:07:09"},
             {"YYYY-MM-dd", march5, "2024-03-05"},
             {"YYYY-MM-dd", december30, "2025-12-30"},   // the week-based year, as the platform gives it
             {"yyyy-MM-dd", december30, "2024-12-30"},
             {"yyyy:MM:dd HH:mm:ss", -1, "1969:12:31 23:59:59"}}) {
        EXPECT_EQ(DateFormatter(pattern, "UTC", "en_US_POSIX").stringFromDate(date), expected) << pattern;
    }
    // In March Paris is one hour ahead of UTC, so 14:07 shows as 15:07.
    EXPECT_EQ(DateFormatter("HH:mm", "Europe/Paris", "en_US_POSIX").stringFromDate(march5), "15:07");
}

TEST(DateFormatter, ParsesWholeTextsOnly)
{
    DateFormatter exif("yyyy:MM:dd HH:mm:ss", "UTC", "en_US_POSIX");
    // A parsed date is whole seconds, so this is march5 without its .129.
    EXPECT_EQ(exif.dateFromString("2024:03:05 14:07:09"), 1'709'647'629);
    // A month of 13, text left over, empty text and a word each fail.
    for (const char* bad : {"2024:13:45 99:00:00", "2024:03:05 14:07:09 and more", "", "yesterday"})
        EXPECT_FALSE(exif.dateFromString(bad)) << bad;
}

}
