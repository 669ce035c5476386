#include "common/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Utf8, RoundTripsEveryPlane) {
    const std::wstring text = L"a\u00e9\u4e2d\U0001F600";
    const auto bytes = varnex::Utf8FromWide(text);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes, "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80");
    EXPECT_EQ(varnex::WideFromUtf8(*bytes), text);
}

TEST(Utf8, RefusesBytesThatAreNotText) {
    const char* bad[] = {
        "\xC0\x80",          // overlong zero
        "\xE0\x80\xAF",      // overlong slash
        "\x80",              // continuation without a lead
        "\xE2\x82",          // cut short
        "ab\xF0\x9F\x98",    // cut short at the end
        "\xED\xA0\x80",      // a surrogate
        "\xF4\x90\x80\x80",  // beyond U+10FFFF
        "\xFF",
    };
    for (const char* bytes : bad) EXPECT_FALSE(varnex::WideFromUtf8(bytes)) << bytes;
}

TEST(Utf8, RefusesWideTextsThatAreNotCharacters) {
    std::wstring lone(1, static_cast<wchar_t>(0xD800));
    EXPECT_FALSE(varnex::Utf8FromWide(lone));
    EXPECT_FALSE(varnex::Utf8FromWide(L"a" + lone + L"b"));
}

}  // namespace
