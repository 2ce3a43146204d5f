#pragma once

#include <cstdint>

namespace Orv {

// A span or point in time in microseconds (points count from 1970-01-01 00:00 UTC). Arithmetic works on the
// raw counts: `*` multiplies two counts, so scaling by k is `t * STime::FromMicroseconds(k)`.
class STime {
public:
    STime() = default;

    static STime Now();
    static STime FromMicroseconds(int64_t us) { return STime(us); }
    static STime FromMilliseconds(int ms) { return STime(static_cast<int64_t>(ms) * 1000); }
    // s * 1000000 in single precision, truncated toward zero.
    static STime FromSeconds(float s);

    int64_t asMicroseconds() const { return m_microseconds; }
    // Whole milliseconds only (integer division, truncated toward zero).
    double asMilliseconds() const { return static_cast<double>(m_microseconds / 1000); }
    double asSeconds() const { return static_cast<double>(m_microseconds) / 1000000.0; }
    // 1970 + count / (microseconds of a 365-day year); leap days are not counted.
    int getYear() const;

    bool operator==(const STime& o) const { return m_microseconds == o.m_microseconds; }
    bool operator!=(const STime& o) const { return m_microseconds != o.m_microseconds; }
    bool operator<(const STime& o) const { return m_microseconds < o.m_microseconds; }
    bool operator<=(const STime& o) const { return m_microseconds <= o.m_microseconds; }
    bool operator>(const STime& o) const { return m_microseconds > o.m_microseconds; }
    bool operator>=(const STime& o) const { return m_microseconds >= o.m_microseconds; }

    // Signed 64-bit arithmetic on the counts, wrapping on overflow instead of being undefined.
    STime operator+(const STime& o) const { return STime(Wrap(Bits(m_microseconds) + Bits(o.m_microseconds))); }
    STime operator-(const STime& o) const { return STime(Wrap(Bits(m_microseconds) - Bits(o.m_microseconds))); }
    STime operator-() const { return STime(Wrap(0 - Bits(m_microseconds))); }
    STime operator*(const STime& o) const { return STime(Wrap(Bits(m_microseconds) * Bits(o.m_microseconds))); }
    // Truncated toward zero; the divisor must not be zero.
    STime operator/(const STime& o) const;
    STime& operator+=(const STime& o) { return *this = *this + o; }
    STime& operator-=(const STime& o) { return *this = *this - o; }
    STime& operator*=(const STime& o) { return *this = *this * o; }
    STime& operator/=(const STime& o) { return *this = *this / o; }

private:
    static uint64_t Bits(int64_t v) { return static_cast<uint64_t>(v); }
    static int64_t Wrap(uint64_t v) { return static_cast<int64_t>(v); }

    explicit STime(int64_t us) : m_microseconds(us) {}

    int64_t m_microseconds = 0;
};

} // namespace Orv
