// The programs' bounds on the server, short for a test that runs into them.
#pragma once

#include "wordserver.h"

#include <chrono>

// While it lives, a connect and a statement wait a second at the most; then the defaults.
class ShortBounds {
public:
    static constexpr auto Bound = std::chrono::seconds(1);
    ShortBounds() { wordserver::ProgramBounds = {Bound, Bound}; }
    ~ShortBounds() { wordserver::ProgramBounds = {}; }
    ShortBounds(const ShortBounds &) = delete;
    ShortBounds &operator=(const ShortBounds &) = delete;
};
