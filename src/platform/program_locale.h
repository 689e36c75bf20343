// The C library's locale the program runs in. The toolkit takes the whole
// locale from the environment when it starts. The program reads and writes
// its numbers (board and drill files, the controller's lines, settings,
// exports) with the C library, in their one form ("1.5"): under a locale
// with a decimal comma it would read "0.060" as 0 and send "1,5" to the
// controller. So the numbers go back to the C locale, and only the clock
// keeps the user's own form.
#pragma once

#include <clocale>

inline void UseProgramLocale()
{
    std::setlocale(LC_NUMERIC, "C");
    std::setlocale(LC_TIME, "");
}
