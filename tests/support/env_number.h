// The hunts' settings from the environment: how many inputs, from which seed.
#pragma once

#include <cstdlib>

// The number `name` holds, `fallback` when it is unset or empty.
inline long EnvNumber(const char* name, long fallback)
{
    const char* text = std::getenv(name);
    return text && *text ? std::strtol(text, nullptr, 10) : fallback;
}
