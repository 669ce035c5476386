#include "common/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace varnex {

namespace {

bool IsSkipped(wchar_t c) {
    return c == L' ' || c == L'\t' || c == L'\n';
}

bool IsDigit(wchar_t c) {
    return c >= L'0' && c <= L'9';
}

int DigitValue(wchar_t c, int base) {
    int value = -1;
    if (c >= L'0' && c <= L'9') value = c - L'0';
    if (c >= L'a' && c <= L'f') value = c - L'a' + 10;
    if (c >= L'A' && c <= L'F') value = c - L'A' + 10;
    return value < base ? value : -1;
}

// Walks the text one significant character at a time, stepping over the blanks that a user may
// have typed anywhere, even between digits.
class Cursor {
  public:
    explicit Cursor(const std::wstring& text) : text_(text) { SkipBlanks(); }
    bool AtEnd() const { return pos_ >= text_.size(); }
    wchar_t Peek() const { return AtEnd() ? L'\0' : text_[pos_]; }
    void Advance() {
        ++pos_;
        SkipBlanks();
    }

  private:
    void SkipBlanks() {
        while (pos_ < text_.size() && IsSkipped(text_[pos_])) ++pos_;
    }
    const std::wstring& text_;
    size_t pos_ = 0;
};

double RadixNumber(Cursor& cursor, int base) {
    double value = 0;
    for (int d = DigitValue(cursor.Peek(), base); d >= 0; d = DigitValue(cursor.Peek(), base)) {
        value = value * base + d;
        cursor.Advance();
    }
    return value;
}

// Converts the collected decimal characters; from_chars is used because, unlike strtod, it does
// not depend on the decimal point of the current locale.
double DecimalNumber(const std::string& mantissa, const std::string& exponent) {
    const std::string text = exponent.empty() ? mantissa : mantissa + "e" + exponent;
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    (void)end;
    if (error != std::errc::result_out_of_range) return value;
    // Out of range: infinite when the number's order of magnitude is positive, else too small
    // to tell from zero. The order is where the first significant digit stands plus the exponent.
    const size_t first = mantissa.find_first_of("123456789");
    if (first == std::string::npos) return 0.0;
    const size_t point = std::min(mantissa.find('.'), mantissa.size());
    long long order = first < point ? static_cast<long long>(point - first)
                                    : -static_cast<long long>(first - point) + 1;
    long long power = 0;
    for (char c : exponent) {
        if (c >= '0' && c <= '9') power = std::min(power * 10 + (c - '0'), 1'000'000'000LL);
    }
    order += !exponent.empty() && exponent[0] == '-' ? -power : power;
    return order > 0 ? std::numeric_limits<double>::infinity() : 0.0;
}

}  // namespace

double LenientNumber(const std::wstring& text) {
    Cursor cursor(text);
    if (cursor.Peek() == L'&') {
        cursor.Advance();
        const wchar_t kind = cursor.Peek();
        if (kind == L'H' || kind == L'h') {
            cursor.Advance();
            return RadixNumber(cursor, 16);
        }
        if (kind == L'O' || kind == L'o') {
            cursor.Advance();
            return RadixNumber(cursor, 8);
        }
        return 0.0;
    }

    bool negative = false;
    if (cursor.Peek() == L'+' || cursor.Peek() == L'-') {
        negative = cursor.Peek() == L'-';
        cursor.Advance();
    }
    std::string mantissa;
    while (IsDigit(cursor.Peek())) {
        mantissa += static_cast<char>(cursor.Peek());
        cursor.Advance();
    }
    if (cursor.Peek() == L'.') {
        cursor.Advance();
        std::string fraction;
        while (IsDigit(cursor.Peek())) {
            fraction += static_cast<char>(cursor.Peek());
            cursor.Advance();
        }
        if (!fraction.empty()) mantissa += (mantissa.empty() ? "0." : ".") + fraction;
    }
    if (mantissa.empty()) return 0.0;

    std::string exponent;
    if (cursor.Peek() == L'E' || cursor.Peek() == L'e') {
        cursor.Advance();
        std::string sign;
        if (cursor.Peek() == L'+' || cursor.Peek() == L'-') {
            sign = cursor.Peek() == L'-' ? "-" : "";
            cursor.Advance();
        }
        std::string digits;
        while (IsDigit(cursor.Peek())) {
            digits += static_cast<char>(cursor.Peek());
            cursor.Advance();
        }
        // "2E" or "2E+" carries no exponent: the number ends before the letter.
        if (!digits.empty()) exponent = sign + digits;
    }
    const double magnitude = DecimalNumber(mantissa, exponent);
    return negative ? -magnitude : magnitude;
}

namespace {

// Halves go to the even neighbour, as classic conversions of typed numbers do.
double RoundHalfEven(double value) {
    const double floor = std::floor(value);
    const double diff = value - floor;
    if (diff < 0.5) return floor;
    if (diff > 0.5) return floor + 1;
    return std::fmod(floor, 2.0) == 0 ? floor : floor + 1;
}

template <typename Int>
std::optional<Int> WholeOf(double value) {
    if (!std::isfinite(value)) return std::nullopt;
    const double rounded = RoundHalfEven(value);
    if (rounded < static_cast<double>(std::numeric_limits<Int>::min()) ||
        rounded > static_cast<double>(std::numeric_limits<Int>::max())) {
        return std::nullopt;
    }
    return static_cast<Int>(rounded);
}

}  // namespace

std::optional<int32_t> WholeInt32(double value) {
    return WholeOf<int32_t>(value);
}

std::optional<int16_t> WholeInt16(double value) {
    return WholeOf<int16_t>(value);
}

}  // namespace varnex
