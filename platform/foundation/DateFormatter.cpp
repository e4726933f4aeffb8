/*
 * Wraps one ICU SimpleDateFormat behind a heap-held Formatter whose mutex serializes every format
 * and parse. The constructor builds it once from pattern, locale and zone, and leaves it null when
 * ICU refuses the pattern; formatting then yields an empty string and parsing yields nullopt.
 * Dates cross the interface as seconds while ICU works in milliseconds, so each call converts by
 * 1000: 1.5 s is 1500 ms.
 */
#include "platform/foundation/DateFormatter.h"

#include "platform/foundation/Log.h"

#include <mutex>

#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

// Kept behind a pointer because a mutex cannot move, so moving a DateFormatter moves only the
// pointer.
struct DateFormatter::Formatter {
    std::mutex mutex;   // ICU formatters are not safe to use from two threads at once
    std::unique_ptr<icu::SimpleDateFormat> format;
};

DateFormatter::DateFormatter(const std::string& pattern, const std::string& timeZone, const std::string& locale)
    : m_formatter(std::make_unique<Formatter>())
{
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale icuLocale = locale.empty() ? icu::Locale::getDefault() : icu::Locale::createCanonical(locale.c_str());
    auto format = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString::fromUTF8(pattern), icuLocale, status);
    if (U_FAILURE(status)) {
        zlog::error("date formatter: pattern \"", pattern, "\" refused: ", u_errorName(status));
        return;
    }
    std::unique_ptr<icu::TimeZone> zone(timeZone.empty()
                                            ? icu::TimeZone::createDefault()
                                            : icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(timeZone)));
    // ICU hands back its unknown zone for a name it does not know instead of failing, so this
    // comparison is how a bad name is noticed.
    if (*zone == icu::TimeZone::getUnknown())
        zlog::warning("date formatter: unknown time zone \"", timeZone, "\", using UTC");
    format->adoptTimeZone(zone.release());
    format->setLenient(false);
    m_formatter->format = std::move(format);
}

DateFormatter::~DateFormatter() = default;
DateFormatter::DateFormatter(DateFormatter&&) noexcept = default;
DateFormatter& DateFormatter::operator=(DateFormatter&&) noexcept = default;

std::string DateFormatter::stringFromDate(double secondsSince1970) const
{
    std::lock_guard lock(m_formatter->mutex);
    if (!m_formatter->format)
        return {};
    icu::UnicodeString text;
    m_formatter->format->format(UDate(secondsSince1970 * 1000.0), text);
    std::string out;
    text.toUTF8String(out);
    return out;
}

std::optional<double> DateFormatter::dateFromString(const std::string& text) const
{
    std::lock_guard lock(m_formatter->mutex);
    if (!m_formatter->format)
        return std::nullopt;
    icu::UnicodeString input = icu::UnicodeString::fromUTF8(text);
    icu::ParsePosition position(0);
    UDate date = m_formatter->format->parse(input, position);
    // An error index marks a failed parse. An index short of the length means text was left over:
    // "12:00:00x" against "HH:mm:ss" stops at 8 of 9.
    if (position.getErrorIndex() >= 0 || position.getIndex() != input.length())
        return std::nullopt;
    return date / 1000.0;
}
