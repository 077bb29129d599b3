#pragma once

// Small pieces a bare VST3 host needs: a check counter, string helpers, and the
// host-side objects the module talks back to (streams, parameter changes, a
// plug frame). Built only for Windows, against the SDK interfaces bundled with JUCE.

#include <pluginterfaces/base/funknown.h>
#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/gui/iplugview.h>
#include <pluginterfaces/vst/ivsthostapplication.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

namespace WinHost
{
// Counts failed checks; every failure is printed with its context.
struct Checks
{
    int failed = 0;
    int passed = 0;

    bool expect (bool ok, const std::string& what)
    {
        std::printf ("%s %s\n", ok ? "  ok  " : "FAILED", what.c_str());
        std::fflush (stdout);
        (ok ? passed : failed)++;
        return ok;
    }

    // Numbers and result codes; the actual value is printed.
    template <typename A, typename E>
    bool equal (A actual, E expected, const std::string& what)
    {
        return expect (actual == static_cast<A> (expected),
                       what + ": " + std::to_string (actual) + " (expected " + std::to_string (static_cast<A> (expected)) + ")");
    }

    bool equal (const std::string& actual, const std::string& expected, const std::string& what)
    {
        return expect (actual == expected, what + ": \"" + actual + "\" (expected \"" + expected + "\")");
    }

    bool within (double actual, double expected, double tolerance, const std::string& what)
    {
        const auto ok = actual >= expected - tolerance && actual <= expected + tolerance;
        return expect (ok, what + ": " + std::to_string (actual) + " (expected " + std::to_string (expected)
                               + " +/- " + std::to_string (tolerance) + ")");
    }

    int exitCode() const
    {
        std::printf ("%d checks passed, %d failed\n", passed, failed);
        return failed == 0 && passed > 0 ? 0 : 1;
    }
};

// The module's strings are ASCII; UTF-16 ones are narrowed for comparison.
std::string narrow (const Steinberg::char16* text);

// The module reports framework assertions through OutputDebugString; this echoes
// every such line and counts those that are assertions.
void captureDebugOutput();
int debugAssertionCount();

// Test paths arrive as Unix paths when run under Wine; Windows wants Z:\...
std::string toWindowsPath (std::string path);

// Implements reference counting and queryInterface for one host-side interface.
template <typename Interface>
class HostObject : public Interface
{
public:
    virtual ~HostObject() = default;

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** obj) override
    {
        if (Steinberg::FUnknownPrivate::iidEqual (iid, Interface::iid)
            || Steinberg::FUnknownPrivate::iidEqual (iid, Steinberg::FUnknown::iid))
        {
            this->addRef();
            *obj = static_cast<Interface*> (this);
            return Steinberg::kResultOk;
        }
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }

    Steinberg::uint32 PLUGIN_API addRef() override { return ++refCount; }
    Steinberg::uint32 PLUGIN_API release() override
    {
        const auto count = --refCount;
        if (count == 0)
            delete this;
        return count;
    }

private:
    std::atomic<Steinberg::uint32> refCount { 1 };
};

// A growable in-memory stream for saved state.
class MemoryStream final : public HostObject<Steinberg::IBStream>
{
public:
    Steinberg::tresult PLUGIN_API read (void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesRead) override;
    Steinberg::tresult PLUGIN_API write (void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesWritten) override;
    Steinberg::tresult PLUGIN_API seek (Steinberg::int64 pos, Steinberg::int32 mode, Steinberg::int64* result) override;
    Steinberg::tresult PLUGIN_API tell (Steinberg::int64* pos) override;

    std::vector<char> data;
    Steinberg::int64 position = 0;
};

// One value per parameter, set at a given sample offset of the next block.
class ParameterChanges final : public HostObject<Steinberg::Vst::IParameterChanges>
{
public:
    class Queue final : public HostObject<Steinberg::Vst::IParamValueQueue>
    {
    public:
        Queue (Steinberg::Vst::ParamID idIn, double valueIn) : id (idIn), value (valueIn) {}

        Steinberg::Vst::ParamID PLUGIN_API getParameterId() override { return id; }
        Steinberg::int32 PLUGIN_API getPointCount() override { return 1; }
        Steinberg::tresult PLUGIN_API getPoint (Steinberg::int32 index, Steinberg::int32& sampleOffset,
                                                Steinberg::Vst::ParamValue& valueOut) override
        {
            if (index != 0)
                return Steinberg::kResultFalse;
            sampleOffset = 0;
            valueOut = value;
            return Steinberg::kResultOk;
        }
        Steinberg::tresult PLUGIN_API addPoint (Steinberg::int32, Steinberg::Vst::ParamValue, Steinberg::int32&) override
        {
            return Steinberg::kResultFalse;
        }

    private:
        Steinberg::Vst::ParamID id;
        double value;
    };

    ~ParameterChanges() override;

    void add (Steinberg::Vst::ParamID id, double normalised) { queues.push_back (new Queue (id, normalised)); }

    Steinberg::int32 PLUGIN_API getParameterCount() override { return (Steinberg::int32) queues.size(); }
    Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData (Steinberg::int32 index) override;
    Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData (const Steinberg::Vst::ParamID&, Steinberg::int32&) override
    {
        return nullptr;
    }

private:
    std::vector<Queue*> queues;
};

// The host application the component and controller are initialised with.
class HostApplication final : public HostObject<Steinberg::Vst::IHostApplication>
{
public:
    Steinberg::tresult PLUGIN_API getName (Steinberg::Vst::String128 name) override;
    Steinberg::tresult PLUGIN_API createInstance (Steinberg::TUID, Steinberg::TUID, void** obj) override
    {
        *obj = nullptr;
        return Steinberg::kNotImplemented;
    }
};

// Lets the editor resize itself inside the host's window.
class PlugFrame final : public HostObject<Steinberg::IPlugFrame>
{
public:
    Steinberg::tresult PLUGIN_API resizeView (Steinberg::IPlugView* view, Steinberg::ViewRect* newSize) override
    {
        return view != nullptr && newSize != nullptr ? view->onSize (newSize) : Steinberg::kInvalidArgument;
    }
};
} // namespace WinHost
