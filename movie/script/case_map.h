#pragma once
// Upper and lower case of one UTF-16 unit, as the player maps them for String methods and for
// names compared without case.

namespace movie::script {

char16_t ToLowerChar(char16_t c);
char16_t ToUpperChar(char16_t c);

}  // namespace movie::script
