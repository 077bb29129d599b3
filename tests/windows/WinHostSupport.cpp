/*
 * Holds the out-of-line parts of the host support: ASCII narrowing and path conversion for test
 * inputs, a vectored exception handler that echoes debug-string output and counts assertion lines
 * in a shared atomic counter, and the stream, parameter-change and host-name methods of the
 * host-side objects. captureDebugOutput has to run before the module prints anything for
 * debugAssertionCount to include it.
 */
#include "WinHostSupport.h"

#ifndef NOMINMAX
 #define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstring>

namespace WinHost
{
std::string narrow (const Steinberg::char16* text)
{
    std::string out;
    // A null pointer gives an empty string, and every code unit of 128 or more becomes '?', so "é"
    // reads as "?".
    for (; text != nullptr && *text != 0; ++text)
        out += *text < 128 ? static_cast<char> (*text) : '?';
    return out;
}

namespace
{
std::atomic<int> assertionCount { 0 };

// OutputDebugString raises a continuable exception carrying the text; a
// vectored handler sees it first and lets it pass on.
LONG CALLBACK onDebugString (EXCEPTION_POINTERS* info)
{
    const auto* record = info->ExceptionRecord;
    constexpr DWORD printException = 0x40010006; // DBG_PRINTEXCEPTION_C
    if (record->ExceptionCode == printException && record->NumberParameters >= 2)
    {
        const auto* text = reinterpret_cast<const char*> (record->ExceptionInformation[1]);
        if (text != nullptr)
        {
            std::printf ("debug: %s", text);
            std::fflush (stdout);
            if (std::strstr (text, "JUCE Assertion failure") != nullptr)
                ++assertionCount;
        }
    }
    // Continuing the search lets the normal debug-string handling still run after the echo.
    return EXCEPTION_CONTINUE_SEARCH;
}
} // namespace

void captureDebugOutput()
{
    // The first argument of 1 puts this handler ahead of the others; calling this twice installs
    // it twice, so each line is then echoed and counted twice.
    AddVectoredExceptionHandler (1, onDebugString);
}

int debugAssertionCount()
{
    return assertionCount.load();
}

std::string toWindowsPath (std::string path)
{
    // For example, "/tmp/out" becomes "Z:\tmp\out"; a relative path only gets its slashes flipped.
    if (! path.empty() && path.front() == '/')
        path = "Z:" + path;
    std::replace (path.begin(), path.end(), '/', '\\');
    return path;
}

using namespace Steinberg;

tresult PLUGIN_API MemoryStream::read (void* buffer, int32 numBytes, int32* numBytesRead)
{
    // A position past the end leaves nothing available, so the read still succeeds with zero
    // bytes; with size 10, position 7 and 5 requested, it copies 3 bytes and moves to 10.
    const auto available = std::max<int64> (0, (int64) data.size() - position);
    const auto count = std::min<int64> (std::max<int32> (numBytes, 0), available);
    if (count > 0)
        std::memcpy (buffer, data.data() + position, (size_t) count);
    position += count;
    if (numBytesRead != nullptr)
        *numBytesRead = (int32) count;
    return kResultOk;
}

tresult PLUGIN_API MemoryStream::write (void* buffer, int32 numBytes, int32* numBytesWritten)
{
    if (numBytes < 0)
        return kInvalidArgument;
    // Writing from a position beyond the end zero-fills the gap through resize.
    const auto end = (size_t) position + (size_t) numBytes;
    if (end > data.size())
        data.resize (end);
    std::memcpy (data.data() + position, buffer, (size_t) numBytes);
    position = (int64) end;
    if (numBytesWritten != nullptr)
        *numBytesWritten = numBytes;
    return kResultOk;
}

tresult PLUGIN_API MemoryStream::seek (int64 pos, int32 mode, int64* result)
{
    // Any mode other than set or current is measured from the end.
    const auto base = mode == kIBSeekSet ? 0 : mode == kIBSeekCur ? position : (int64) data.size();
    if (base + pos < 0)
        return kResultFalse;
    position = base + pos;
    if (result != nullptr)
        *result = position;
    return kResultOk;
}

tresult PLUGIN_API MemoryStream::tell (int64* pos)
{
    if (pos == nullptr)
        return kInvalidArgument;
    *pos = position;
    return kResultOk;
}

ParameterChanges::~ParameterChanges()
{
    // Drops the single reference each queue was created with in add.
    for (auto* queue : queues)
        queue->release();
}

Vst::IParamValueQueue* PLUGIN_API ParameterChanges::getParameterData (int32 index)
{
    return index >= 0 && index < (int32) queues.size() ? queues[(size_t) index] : nullptr;
}

tresult PLUGIN_API HostApplication::getName (Vst::String128 name)
{
    const char* text = "Quorvix Windows Test Host";
    size_t i = 0;
    // Stopping at 127 characters leaves room for the terminator at i in the 128-element buffer.
    for (; text[i] != 0 && i < 127; ++i)
        name[i] = (Vst::TChar) text[i];
    name[i] = 0;
    return kResultOk;
}
} // namespace WinHost
