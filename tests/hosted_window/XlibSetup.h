#pragma once

// Xlib set-up for a host that shows plug-in windows: thread support and an error
// handler that counts errors instead of ending the process. Kept apart from the
// JUCE headers, whose names clash with Xlib's macros.
namespace Quorvix::Xlib
{
void prepare();

// BadAtom errors are expected: JUCE's window code raises them when a host and a
// plug-in (two copies of JUCE in one process) embed a window, and a host has to
// live with them. Anything else counts as a fault.
int badAtomErrors();
int otherErrors();
} // namespace Quorvix::Xlib
