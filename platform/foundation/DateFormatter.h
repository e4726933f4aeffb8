#pragma once
#include <memory>
#include <optional>
#include <string>

// Formats and parses dates with the platform's patterns ("yyyy:MM:dd HH:mm:ss", "HH:mm:ss.SS", "dd MMM yyyy",
// "YYYY-MM-dd" with its week-based year ...), backed by ICU. Dates are seconds since 1970. Safe to share
// between threads.
class DateFormatter {
public:
    // `timeZone`: "UTC", a zone name such as "Europe/Paris", or empty for the local zone. `locale`: such as
    // "en_US_POSIX", or empty for the system's. A pattern ICU refuses is logged and formats as "".
    explicit DateFormatter(const std::string& pattern, const std::string& timeZone = {},
                           const std::string& locale = {});
    ~DateFormatter();
    DateFormatter(DateFormatter&&) noexcept;
    DateFormatter& operator=(DateFormatter&&) noexcept;

    std::string stringFromDate(double secondsSince1970) const;
    // The whole text must match the pattern (not lenient); nullopt otherwise.
    std::optional<double> dateFromString(const std::string& text) const;

private:
    struct Formatter;
    std::unique_ptr<Formatter> m_formatter;
};
