#pragma once
// The character references and escapes the HTML of text fields and XML share.

#include <string>
#include <string_view>

namespace movie::script {

// The character an entity name (between '&' and ';') stands for: the five XML ones, nbsp and
// numeric references; 0 for any other.
char32_t DecodeEntity(std::string_view name);
// Appends the character, escaped when markup would read it otherwise.
void AppendMarkupEscaped(std::string& out, char32_t c);

}  // namespace movie::script
