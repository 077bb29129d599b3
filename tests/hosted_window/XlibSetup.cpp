/*
 * Counts X errors instead of letting Xlib's default handler end the process: BadAtom errors are
 * tallied silently, and every other error is printed and tallied for tests to read.
 */
#include "XlibSetup.h"

#include <X11/Xlib.h>

#include <atomic>
#include <cstdio>

namespace
{
std::atomic<int> badAtoms { 0 };
std::atomic<int> others { 0 };

int countError (Display*, XErrorEvent* event)
{
    if (event->error_code == BadAtom)
    {
        badAtoms.fetch_add (1);
        return 0;
    }
    std::fprintf (stderr, "X error: code %d, request %d\n", (int) event->error_code, (int) event->request_code);
    others.fetch_add (1);
    return 0;
}
} // namespace

namespace Quorvix::Xlib
{
void prepare()
{
    // XInitThreads has to come before any other Xlib call, which is why main calls prepare first.
    XInitThreads();
    XSetErrorHandler (countError);
}

int badAtomErrors()
{
    return badAtoms.load();
}

int otherErrors()
{
    return others.load();
}
} // namespace Quorvix::Xlib
