// Which layers the board view shows: the working layers' answer by layer
// name. The drawers and the picks ask it rather than the layer dialog, so
// they see only what the view hands them.
#pragma once

#include <string>

struct CVisibleLayers {
    int (*isVisible)(const std::string& name) = nullptr;

    bool Shows(const std::string& name) const { return isVisible && isVisible(name) != 0; }
};
