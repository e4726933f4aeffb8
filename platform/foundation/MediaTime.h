/*
 * Holds a media time as an integer value over a positive timescale, with flag bits for validity,
 * rounding and the three non-numeric kinds; every operation deals with the non-numeric kinds first
 * and only then works on value and timescale. Arithmetic widens to 128-bit integers, divides once
 * through divideRounded, and turns a result outside int64 into an infinity of the same sign, so no
 * result wraps. Addition works at the least common multiple of the two timescales when that fits,
 * and otherwise at the larger timescale with rounding. MediaTimeRange is built on these operators,
 * so its ends and overlaps follow the same ordering and infinity rules.
 */
#pragma once
#include <algorithm>
#include <cmath>
#include <compare>
#include <cstdint>
#include <cstdio>
#include <numeric>
#include <string>

// A rational media time (value / timescale seconds) with the flags and rounding of the platform's media times:
// invalid, positive and negative infinity and indefinite are kept apart from numeric times, arithmetic is
// exact where the result fits and rounds half away from zero where it does not.
struct MediaTime {
    // Bits OR-ed into `flags`; invalid() sets none of them, and each other factory here sets Valid
    // plus at most one of the last three.
    enum Flags : uint32_t {
        Valid = 1,
        // Set when a result had a remainder; fromScaled and addition carry it on from their
        // inputs, so it records rounding anywhere along a chain of operations.
        HasBeenRounded = 2,
        PositiveInfinity = 4,
        NegativeInfinity = 8,
        Indefinite = 16,
    };
    // How divideRounded settles a nonzero remainder; each mode is applied to the exact quotient of
    // 128-bit integers.
    enum class Rounding { HalfAwayFromZero, TowardZero, AwayFromZero, TowardPositiveInfinity, TowardNegativeInfinity };

    // The largest timescale addition will choose as a common one; past it both sides go to the
    // larger of their own timescales instead.
    static constexpr int32_t maxTimescale = 1000000000;

    // Count of 1/timescale seconds; meaningful only when isNumeric().
    int64_t value = 0;
    // Positive for numeric times; zero for invalid and for the non-numeric kinds.
    int32_t timescale = 0;
    uint32_t flags = 0;
    // Numeric times with different epochs do not add (the sum is invalid) and order by epoch
    // before value.
    int64_t epoch = 0;

    static constexpr MediaTime make(int64_t value, int32_t timescale)
    {
        // Any timescale of zero or below gives invalid, so every numeric time made here has a
        // positive timescale.
        if (timescale <= 0)
            return invalid();
        return {value, timescale, Valid, 0};
    }
    static constexpr MediaTime zero() { return {0, 1, Valid, 0}; }
    static constexpr MediaTime invalid() { return {}; }
    // The non-numeric kinds keep value and timescale at zero; only their flags tell them apart.
    static constexpr MediaTime positiveInfinity() { return {0, 0, Valid | PositiveInfinity, 0}; }
    static constexpr MediaTime negativeInfinity() { return {0, 0, Valid | NegativeInfinity, 0}; }
    static constexpr MediaTime indefinite() { return {0, 0, Valid | Indefinite, 0}; }

    // Seconds at the preferred timescale, rounded half away from zero; NaN gives invalid.
    static MediaTime makeWithSeconds(double seconds, int32_t preferredTimescale)
    {
        if (std::isnan(seconds) || preferredTimescale <= 0)
            return invalid();
        if (std::isinf(seconds))
            return seconds > 0 ? positiveInfinity() : negativeInfinity();
        // Example: 1.5 s at 600 gives 900 exactly, with no rounding flag; 0.1 s at 3 gives about
        // 0.3, rounded to 0 with HasBeenRounded set.
        double scaled = seconds * preferredTimescale;
        // Near the int64 limit of about 9.22e18: magnitudes this large are not converted to an
        // integer but become an infinity of the same sign.
        if (std::fabs(scaled) >= 9.2e18)
            return scaled > 0 ? positiveInfinity() : negativeInfinity();
        MediaTime t = make(static_cast<int64_t>(std::round(scaled)), preferredTimescale);
        // The rounded integer is compared back with the exact product; std::round goes half away
        // from zero, matching Rounding::HalfAwayFromZero.
        if (static_cast<double>(t.value) != scaled)
            t.flags |= HasBeenRounded;
        return t;
    }

    bool isValid() const { return flags & Valid; }
    // Each kind test also requires Valid, so a kind bit on a time without Valid is ignored.
    bool isPositiveInfinity() const { return isValid() && (flags & PositiveInfinity); }
    bool isNegativeInfinity() const { return isValid() && (flags & NegativeInfinity); }
    bool isIndefinite() const { return isValid() && (flags & Indefinite); }
    bool isInfinite() const { return isPositiveInfinity() || isNegativeInfinity(); }
    // A valid time that is neither infinite nor indefinite.
    bool isNumeric() const { return isValid() && !(flags & (PositiveInfinity | NegativeInfinity | Indefinite)); }
    bool hasBeenRounded() const { return flags & HasBeenRounded; }

    // Invalid and indefinite give NaN, the infinities give infinities.
    double seconds() const
    {
        if (isPositiveInfinity())
            return INFINITY;
        if (isNegativeInfinity())
            return -INFINITY;
        if (!isNumeric())
            return NAN;
        // Plain double division, so a very large value loses precision in the seconds.
        return static_cast<double>(value) / timescale;
    }

    MediaTime convertScale(int32_t newTimescale, Rounding rounding = Rounding::HalfAwayFromZero) const
    {
        // Infinities, indefinite and invalid come back unchanged, even when the new timescale is
        // not positive.
        if (!isNumeric())
            return *this;
        if (newTimescale <= 0)
            return invalid();
        // An unchanged timescale returns the time as is, its HasBeenRounded flag included.
        if (newTimescale == timescale)
            return *this;
        // value × new ÷ old in 128 bits: 1/3 converted to 1000 gives 1000/3 = 333 remainder 1;
        // twice 1 is below 3, so it stays 333 and is flagged as rounded.
        return fromScaled(static_cast<__int128>(value) * newTimescale, timescale, newTimescale, rounding, epoch, flags);
    }

    MediaTime operator+(const MediaTime& other) const { return add(other, false); }
    MediaTime operator-(const MediaTime& other) const { return add(other, true); }
    MediaTime operator-() const
    {
        if (isPositiveInfinity())
            return negativeInfinity();
        if (isNegativeInfinity())
            return positiveInfinity();
        // Indefinite and invalid come back unchanged; a numeric time keeps its timescale, epoch
        // and flags.
        if (!isNumeric())
            return *this;
        MediaTime t = *this;
        t.value = -value;
        return t;
    }

    // value × multiplier at the same timescale.
    MediaTime multiply(int32_t multiplier) const
    {
        if (!isValid() || isIndefinite())
            return *this;
        // Infinity times zero is indefinite; a negative multiplier flips the infinity's sign.
        if (isInfinite())
            return multiplier == 0 ? indefinite() : (multiplier < 0 ? -*this : *this);
        // Dividing by 1 never leaves a remainder, so this step only turns a product past int64
        // into an infinity.
        return fromScaled(static_cast<__int128>(value) * multiplier, 1, timescale, Rounding::HalfAwayFromZero, epoch,
                          flags);
    }

    // value × multiplier / divisor at the same timescale, rounded half away from zero.
    MediaTime multiplyByRatio(int32_t multiplier, int32_t divisor) const
    {
        // A zero divisor gives invalid before any other check, infinities included.
        if (divisor == 0)
            return invalid();
        // Non-numeric times go to multiply with the multiplier, negated when the divisor is
        // negative.
        if (!isNumeric())
            return multiply(multiplier * (divisor < 0 ? -1 : 1));
        __int128 product = static_cast<__int128>(value) * multiplier;
        // The divisor's sign moves onto the product, so divideRounded always gets a positive
        // denominator.
        if (divisor < 0) {
            product = -product;
            divisor = -divisor;
        }
        // Example: 10 at timescale 30 times 2/3 gives 20/3 = 6 remainder 2; twice 2 is 4, at least
        // 3, so the value is 7.
        return fromScaled(product, divisor, timescale, Rounding::HalfAwayFromZero, epoch, flags);
    }

    MediaTime multiplyByFloat64(double multiplier) const
    {
        if (!isValid() || isIndefinite())
            return *this;
        if (isInfinite())
            return multiplier == 0 ? indefinite() : (multiplier < 0 ? -*this : *this);
        // Goes through double seconds and makeWithSeconds, so HasBeenRounded reflects only this
        // step and a product beyond the int64 range becomes an infinity.
        MediaTime t = makeWithSeconds(seconds() * multiplier, timescale);
        // makeWithSeconds leaves epoch at 0, so the original epoch is put back.
        t.epoch = epoch;
        return t;
    }

    // The platform's ordering: negative infinity < numeric times < indefinite < positive infinity < invalid.
    std::strong_ordering operator<=>(const MediaTime& other) const
    {
        int rank = orderRank(), otherRank = other.orderRank();
        // Different ranks decide at once; equal non-numeric ranks compare equal, so two positive
        // infinities are equal, and so are two invalid times.
        if (rank != otherRank || rank != 1)
            return rank <=> otherRank;
        // Numeric times of different epochs order by epoch alone, whatever their values.
        if (epoch != other.epoch)
            return epoch <=> other.epoch;
        // Cross-multiplying in 128 bits compares exact fractions without a common timescale: 1/2
        // against 3/6 gives 6 against 6, equal.
        __int128 left = static_cast<__int128>(value) * other.timescale;
        __int128 right = static_cast<__int128>(other.value) * timescale;
        return left < right ? std::strong_ordering::less
                            : (left > right ? std::strong_ordering::greater : std::strong_ordering::equal);
    }
    // Follows the ordering, so equal fractions at different timescales are ==.
    bool operator==(const MediaTime& other) const { return (*this <=> other) == 0; }

    // On a tie each returns a, the first argument.
    static MediaTime minimum(const MediaTime& a, const MediaTime& b) { return b < a ? b : a; }
    static MediaTime maximum(const MediaTime& a, const MediaTime& b) { return a < b ? b : a; }

    // "{value/timescale = seconds}", as the platform prints a time.
    std::string description() const
    {
        if (!isValid())
            return "{INVALID}";
        if (isPositiveInfinity())
            return "{+INFINITY}";
        if (isNegativeInfinity())
            return "{-INFINITY}";
        if (isIndefinite())
            return "{INDEFINITE}";
        char text[96];
        std::snprintf(text, sizeof text, "{%lld/%d = %.3f}", static_cast<long long>(value), timescale, seconds());
        return text;
    }

private:
    int orderRank() const
    {
        // Tested in this order, so a time without Valid ranks last whatever other bits it has.
        if (!isValid())
            return 4;
        if (flags & NegativeInfinity)
            return 0;
        if (flags & PositiveInfinity)
            return 3;
        if (flags & Indefinite)
            return 2;
        return 1;
    }

    static __int128 divideRounded(__int128 numerator, __int128 denominator, Rounding rounding, bool& rounded)
    {
        // Truncating division, then one step away from zero when the mode asks; `rounded` reports
        // any remainder. Example: −7 / 2 gives −3 remainder −1; twice the remainder is 2, which
        // reaches the denominator, so half away from zero gives −4, toward zero and toward
        // positive infinity keep −3.
        __int128 quotient = numerator / denominator, remainder = numerator % denominator;
        rounded = remainder != 0;
        if (!rounded)
            return quotient;
        // The true quotient's sign comes from the operands, since a zero quotient carries none.
        bool negative = (numerator < 0) != (denominator < 0);
        __int128 twice = (remainder < 0 ? -remainder : remainder) * 2;
        __int128 absDenominator = denominator < 0 ? -denominator : denominator;
        bool awayFromZero = false;
        switch (rounding) {
        // A remainder of exactly half the denominator counts, so ties go away from zero.
        case Rounding::HalfAwayFromZero: awayFromZero = twice >= absDenominator; break;
        case Rounding::TowardZero: awayFromZero = false; break;
        case Rounding::AwayFromZero: awayFromZero = true; break;
        case Rounding::TowardPositiveInfinity: awayFromZero = !negative; break;
        case Rounding::TowardNegativeInfinity: awayFromZero = negative; break;
        }
        return awayFromZero ? quotient + (negative ? -1 : 1) : quotient;
    }

    // numerator / denominator, rounded, as a time of `resultTimescale`; out of range gives an infinity.
    static MediaTime fromScaled(__int128 numerator, int64_t denominator, int32_t resultTimescale, Rounding rounding,
                                int64_t epoch, uint32_t flags)
    {
        bool rounded = false;
        __int128 result = divideRounded(numerator, denominator, rounding, rounded);
        // Results past int64 become infinities, without epoch or rounding flag.
        if (result > INT64_MAX)
            return positiveInfinity();
        if (result < INT64_MIN)
            return negativeInfinity();
        // HasBeenRounded is kept from the input and added when this division had a remainder.
        return {static_cast<int64_t>(result), resultTimescale,
                Valid | (flags & HasBeenRounded) | (rounded ? HasBeenRounded : 0u), epoch};
    }

    MediaTime add(const MediaTime& other, bool subtract) const
    {
        // Subtraction is addition of the negation, so the infinity rules below serve both.
        MediaTime right = subtract ? -other : other;
        // An invalid side wins over every other case.
        if (!isValid() || !right.isValid())
            return invalid();
        // Differing epochs fail only between two numeric times; an infinity or indefinite on
        // either side still follows the rules below.
        if (epoch != right.epoch && isNumeric() && right.isNumeric())
            return invalid();
        if (isIndefinite() || right.isIndefinite())
            return indefinite();
        if (isInfinite() || right.isInfinite()) {
            // +∞ with −∞ gives indefinite; otherwise the infinity wins, the left one when both are
            // infinite.
            if (isInfinite() && right.isInfinite() && isPositiveInfinity() != right.isPositiveInfinity())
                return indefinite();
            return isInfinite() ? *this : right;
        }
        uint32_t keptFlags = (flags | right.flags) & HasBeenRounded;
        // Example: timescales 600 and 1000 have lcm 3000, so 1/600 + 1/1000 becomes 5/3000 +
        // 3/3000 = 8/3000, exact.
        int64_t common = std::lcm(static_cast<int64_t>(timescale), static_cast<int64_t>(right.timescale));
        // Equal timescales always take this path, since their lcm is that timescale, even one
        // above maxTimescale.
        if (common <= maxTimescale || timescale == right.timescale)
            return sumAt(common, static_cast<__int128>(value) * (common / timescale),
                         static_cast<__int128>(right.value) * (common / right.timescale), keptFlags);
        // No common timescale fits: both go to the larger one, rounded. (A timescale read from a file can be
        // above the largest common one, so this must not recurse into another attempt at a common one.)
        int32_t larger = std::max(timescale, right.timescale);
        // Each side converts with half-away rounding; a conversion past int64 comes back as an
        // infinity.
        MediaTime a = convertScale(larger), b = right.convertScale(larger);
        if (!a.isNumeric() || !b.isNumeric())
            return a.isNumeric() ? b : a;
        // Marked rounded even when neither conversion had a remainder.
        return sumAt(larger, a.value, b.value, HasBeenRounded);
    }

    MediaTime sumAt(int64_t scale, __int128 left, __int128 rightValue, uint32_t keptFlags) const
    {
        // Both values are already at `scale`; the 128-bit sum saturates to an infinity beyond
        // int64, and the left time's epoch is kept.
        __int128 sum = left + rightValue;
        if (sum > INT64_MAX)
            return positiveInfinity();
        if (sum < INT64_MIN)
            return negativeInfinity();
        return {static_cast<int64_t>(sum), static_cast<int32_t>(scale), Valid | (keptFlags & HasBeenRounded), epoch};
    }
};

// A stretch of media time: a start and a duration.
struct MediaTimeRange {
    MediaTime start;
    MediaTime duration;

    // The duration is end − start under MediaTime's rules, so an infinite end gives an infinite
    // duration and mismatched epochs an invalid one.
    static MediaTimeRange fromStartEnd(const MediaTime& start, const MediaTime& end) { return {start, end - start}; }
    static MediaTimeRange zero() { return {MediaTime::zero(), MediaTime::zero()}; }
    // From the start of time to positive infinity, as a reader's default range.
    static MediaTimeRange all() { return {MediaTime::zero(), MediaTime::positiveInfinity()}; }

    // A negative duration fails; infinite and indefinite durations rank above zero and pass, so
    // all() is valid.
    bool isValid() const { return start.isValid() && duration.isValid() && duration >= MediaTime::zero(); }
    // An invalid range counts as empty.
    bool isEmpty() const { return !isValid() || duration == MediaTime::zero(); }
    MediaTime end() const { return start + duration; }
    // Half-open: the start is inside, the end is not.
    bool containsTime(const MediaTime& t) const { return t >= start && t < end(); }

    MediaTimeRange intersection(const MediaTimeRange& other) const
    {
        MediaTime from = MediaTime::maximum(start, other.start);
        // When one end is positive infinity, the other range's end is the minimum.
        MediaTime to = MediaTime::minimum(end(), other.end());
        // Ranges that do not overlap give a zero-length range at the later start: [0,5) and [7,9)
        // give start 7, duration 0.
        if (to <= from)
            return {from, MediaTime::zero()};
        return fromStartEnd(from, to);
    }

    bool operator==(const MediaTimeRange& other) const { return start == other.start && duration == other.duration; }
};
