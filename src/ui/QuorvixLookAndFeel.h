#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Quorvix
{
// The one look-and-feel instance shared by every editor in the process. It is
// built on first use and outlives every component that uses it; the editor
// installs it on itself and removes it again when it is destroyed.
juce::LookAndFeel& getSharedLookAndFeel() noexcept;
} // namespace Quorvix
