// The C library's locale the program runs in. The toolkit takes the whole
// locale from the environment when it starts, but the program reads and
// writes its numbers (board and drill files, the controller's lines,
// settings, exports) and compares names without regard to case with the C
// library, in the one form its files and controllers use. Under a locale
// with a decimal comma it would read "0.060" as 0 and send "1,5" to the
// controller; under Turkish, "i" has no capital in ASCII and a drill file's
// "inch" would lose its unit. So numbers and character classes go back to the
// C locale (UTF-8 where the system has it); the clock and the system's own
// messages keep the user's.
#pragma once

#include <clocale>

inline void UseProgramLocale()
{
    std::setlocale(LC_NUMERIC, "C");
    if (!std::setlocale(LC_CTYPE, "C.UTF-8"))
        std::setlocale(LC_CTYPE, "C");
    std::setlocale(LC_TIME, "");
}
