// A bare VST3 host for the Windows module, run under Wine by CTest.
//
//   quorvix-win-host <check> <path to the inner .vst3 DLL> [output folder]
//
// Each check loads the module the way a Windows host does (LoadLibrary, InitDll,
// GetPluginFactory ... ExitDll) and talks to it only through the VST3 interfaces.

#include "WinHostSupport.h"

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/gui/iplugview.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <pluginterfaces/vst/vstspeaker.h>
#include <pluginterfaces/vst/vsttypes.h>

#ifndef NOMINMAX
 #define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <png.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>

using namespace Steinberg;
using WinHost::Checks;

namespace
{
using Bytes = std::array<unsigned char, 16>;

// Class identifiers as they lie in memory on Windows (COM layout).
constexpr Bytes componentId { 0x01, 0xEF, 0xCD, 0xAB, 0x82, 0x91, 0xEB, 0xFA,
                              0x51, 0x72, 0x76, 0x78, 0x56, 0x73, 0x64, 0x72 };
// Identifiers are kept as raw byte arrays rather than TUID values, so that they can be compared
// with == and printed byte by byte.
constexpr Bytes controllerId { 0x01, 0xEF, 0xCD, 0xAB, 0x34, 0x12, 0xCD, 0xAB,
                               0x51, 0x72, 0x76, 0x78, 0x56, 0x73, 0x64, 0x72 };
// checkFactory asks the component for this interface directly by these bytes, to check that it
// answers to them.
constexpr Bytes processorInterfaceId { 0xAB, 0xAB, 0x01, 0x01, 0xCD, 0xAB, 0x01, 0xEF,
                                       0x51, 0x72, 0x76, 0x78, 0x56, 0x73, 0x64, 0x72 };

// Used both in the processing setup and by sine(), so generated frequencies are in Hz at the rate
// the plug-in runs at.
constexpr double sampleRate = 48000.0;
// The largest block given to setupProcessing and the step runStereo cuts the audio by; the last
// block takes whatever is left.
constexpr int blockSize = 512;

// Copies the 16 bytes of a TUID so that identifiers can be compared and formatted with hex().
Bytes toBytes (const TUID id)
{
    Bytes out {};
    std::memcpy (out.data(), id, 16);
    return out;
}

// Writes each byte as two upper-case hex digits and a space; the 4-char buffer holds "XX " plus
// the terminator. Checks compare these strings so that a mismatch prints both identifiers.
std::string hex (const Bytes& bytes)
{
    std::string out;
    char buffer[4];
    for (auto b : bytes)
    {
        std::snprintf (buffer, sizeof (buffer), "%02X ", b);
        out += buffer;
    }
    return out;
}

// A deleter that calls release() instead of delete, because VST3 objects are reference counted. A
// Ptr gives up the one reference it holds when it goes out of scope.
template <typename T>
struct Releaser
{
    void operator() (T* p) const
    {
        if (p != nullptr)
            p->release();
    }
};
template <typename T>
using Ptr = std::unique_ptr<T, Releaser<T>>;

// Returns an owning Ptr to interface T, or null when the object is null or does not answer T. A
// successful queryInterface hands over a reference, and the Ptr releases it.
template <typename T>
Ptr<T> query (FUnknown* object)
{
    void* out = nullptr;
    if (object == nullptr || object->queryInterface (T::iid, &out) != kResultOk)
        return nullptr;
    return Ptr<T> (static_cast<T*> (out));
}

//==============================================================================
// The loaded module: InitDll on load, ExitDll and FreeLibrary on destruction.
class Module
{
public:
    // Each step depends on the one before. If LoadLibrary fails, every pointer stays null. The
    // factory is fetched only once InitDll has returned true, so ready() is false in every failure
    // case.
    explicit Module (const std::string& path)
    {
        handle = LoadLibraryA (path.c_str());
        if (handle == nullptr)
            return;
        // Casting through void* turns the FARPROC from GetProcAddress into the exact function
        // pointer types.
        initDll = (bool (*)()) (void*) GetProcAddress (handle, "InitDll");
        exitDll = (bool (*)()) (void*) GetProcAddress (handle, "ExitDll");
        getFactory = (IPluginFactory* (*)()) (void*) GetProcAddress (handle, "GetPluginFactory");
        initialised = initDll != nullptr && initDll();
        if (initialised && getFactory != nullptr)
            factory.reset (getFactory());
    }

    // The order matters: the factory reference is dropped before ExitDll runs, and ExitDll runs
    // before FreeLibrary, so no code or object of the module is used after it leaves memory.
    ~Module()
    {
        factory.reset();
        if (initialised && exitDll != nullptr)
            exitDll();
        if (handle != nullptr)
            FreeLibrary (handle);
    }

    bool ready() const { return factory != nullptr; }

    // The fields are public so that checkExports can test each export on its own and call ExitDll
    // itself.
    HMODULE handle = nullptr;
    bool (*initDll)() = nullptr;
    bool (*exitDll)() = nullptr;
    IPluginFactory* (*getFactory)() = nullptr;
    // True only after InitDll returned true. checkExports clears it after its own ExitDll call so
    // that the destructor does not call ExitDll a second time.
    bool initialised = false;
    Ptr<IPluginFactory> factory;
};

// Asks the factory for the class with interface T and returns null on any result other than
// kResultOk. The id is copied into a TUID because createInstance takes that array type.
template <typename T>
Ptr<T> create (IPluginFactory& factory, const Bytes& classId)
{
    void* out = nullptr;
    TUID cid;
    std::memcpy (cid, classId.data(), 16);
    if (factory.createInstance (cid, T::iid, &out) != kResultOk)
        return nullptr;
    return Ptr<T> (static_cast<T*> (out));
}

//==============================================================================
// A component and its controller, initialised and connected as a host does it.
struct Instance
{
    // Creates the component and the controller, initialises both with the same host application,
    // then connects their connection points in both directions so messages can pass between them.
    // If either creation fails, nothing further happens and ready() reports false.
    explicit Instance (IPluginFactory& factory)
    {
        component = create<Vst::IComponent> (factory, componentId);
        controller = create<Vst::IEditController> (factory, controllerId);
        if (component == nullptr || controller == nullptr)
            return;
        component->initialize (host);
        controller->initialize (host);
        // The processor is the component object seen through another interface, not a separately
        // created object.
        processor = query<Vst::IAudioProcessor> (component.get());
        componentPoint = query<Vst::IConnectionPoint> (component.get());
        controllerPoint = query<Vst::IConnectionPoint> (controller.get());
        if (componentPoint != nullptr && controllerPoint != nullptr)
        {
            componentPoint->connect (controllerPoint.get());
            controllerPoint->connect (componentPoint.get());
        }
    }

    // Undoes the constructor in reverse: disconnect, terminate the controller, then the component,
    // then drop the host reference. The member Ptrs release their references after this body has
    // run.
    ~Instance()
    {
        if (componentPoint != nullptr && controllerPoint != nullptr)
        {
            componentPoint->disconnect (controllerPoint.get());
            controllerPoint->disconnect (componentPoint.get());
        }
        if (controller != nullptr)
            controller->terminate();
        if (component != nullptr)
            component->terminate();
        host->release();
    }

    // Requires both the processor interface and the controller's connection point, which the
    // checks need for audio and state.
    bool ready() const { return processor != nullptr && controllerPoint != nullptr; }

    // The ids of the parameters, by title.
    std::map<std::string, Vst::ParamID> parameterIds() const
    {
        std::map<std::string, Vst::ParamID> ids;
        for (int32 i = 0; i < controller->getParameterCount(); ++i)
        {
            Vst::ParameterInfo info {};
            if (controller->getParameterInfo (i, info) == kResultOk)
                ids[WinHost::narrow (info.title)] = info.id;
        }
        return ids;
    }

    // The host application object is reference counted; the destructor releases the reference
    // taken here.
    WinHost::HostApplication* host = new WinHost::HostApplication();
    Ptr<Vst::IComponent> component;
    Ptr<Vst::IEditController> controller;
    Ptr<Vst::IAudioProcessor> processor;
    Ptr<Vst::IConnectionPoint> componentPoint;
    Ptr<Vst::IConnectionPoint> controllerPoint;
};

//==============================================================================
// Streams stereo audio through the processor in blocks, with parameter changes
// delivered in the first block.
struct StereoRun
{
    // The caller fills inLeft and inRight. runStereo sizes both outputs from inLeft's length, so
    // inRight must be at least that long.
    std::vector<float> inLeft, inRight, outLeft, outRight;
};

// Follows a host's setup order: bus arrangement, processing setup, bus activation, setActive,
// setProcessing, then the blocks. Returns false at the first setup step that fails, leaving the
// component as it is. Once processing has started, it always switches processing off and
// deactivates afterwards.
bool runStereo (Instance& instance, StereoRun& run, const std::vector<std::pair<Vst::ParamID, double>>& changes)
{
    auto& processor = *instance.processor;
    Vst::SpeakerArrangement stereo = Vst::SpeakerArr::kStereo;
    // Only kResultTrue counts as the arrangement being accepted.
    if (processor.setBusArrangements (&stereo, 1, &stereo, 1) != kResultTrue)
        return false;

    Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, blockSize, sampleRate };
    if (processor.setupProcessing (setup) != kResultOk)
        return false;
    instance.component->activateBus (Vst::kAudio, Vst::kInput, 0, true);
    instance.component->activateBus (Vst::kAudio, Vst::kOutput, 0, true);
    if (instance.component->setActive (true) != kResultOk)
        return false;
    processor.setProcessing (true);

    const auto total = run.inLeft.size();
    run.outLeft.assign (total, 0.0f);
    run.outRight.assign (total, 0.0f);

    auto ok = true;
    // For example, 24000 samples at 512 per block give 46 full blocks covering 23552 samples and a
    // final block of 448.
    for (size_t start = 0; start < total && ok; start += blockSize)
    {
        const auto n = (int32) std::min<size_t> (blockSize, total - start);
        float* inputs[2] = { run.inLeft.data() + start, run.inRight.data() + start };
        float* outputs[2] = { run.outLeft.data() + start, run.outRight.data() + start };
        Vst::AudioBusBuffers inBus {};
        inBus.numChannels = 2;
        inBus.channelBuffers32 = inputs;
        Vst::AudioBusBuffers outBus {};
        outBus.numChannels = 2;
        outBus.channelBuffers32 = outputs;

        // A fresh change list is made for every block and released after process. Only the first
        // block carries the changes; later blocks pass an empty list.
        auto* parameterChanges = new WinHost::ParameterChanges();
        if (start == 0)
            for (const auto& [id, value] : changes)
                parameterChanges->add (id, value);

        Vst::ProcessData data {};
        data.processMode = Vst::kRealtime;
        data.symbolicSampleSize = Vst::kSample32;
        data.numSamples = n;
        data.numInputs = 1;
        data.numOutputs = 1;
        data.inputs = &inBus;
        data.outputs = &outBus;
        data.inputParameterChanges = parameterChanges;
        // A failed process call stops the loop after that block.
        ok = processor.process (data) == kResultOk;
        parameterChanges->release();
    }

    processor.setProcessing (false);
    instance.component->setActive (false);
    return ok;
}

// Produces amplitude · sin(2π f i / sampleRate); at 250 Hz one cycle spans 192 samples.
std::vector<float> sine (double frequency, float amplitude, size_t count)
{
    std::vector<float> out (count);
    for (size_t i = 0; i < count; ++i)
        out[i] = amplitude * (float) std::sin (2.0 * 3.14159265358979323846 * frequency * (double) i / sampleRate);
    return out;
}

// Mean square from index `from` to the end, in dB; 10·log10 of a power equals the RMS level in dB.
// For example, a sine of amplitude 0.5 has a mean square of 0.125, which is about -9.03 dB. The
// 1e-30 keeps silence finite, and `from` must be below the size.
double rmsDb (const std::vector<float>& x, size_t from)
{
    double sum = 0.0;
    for (size_t i = from; i < x.size(); ++i)
        sum += (double) x[i] * x[i];
    return 10.0 * std::log10 (sum / (double) (x.size() - from) + 1e-30);
}

//==============================================================================
void checkExports (Checks& checks, const std::string& path)
{
    Module module (path);
    checks.expect (module.handle != nullptr, "LoadLibrary " + path);
    checks.expect (module.initDll != nullptr, "exports InitDll");
    checks.expect (module.exitDll != nullptr, "exports ExitDll");
    checks.expect (module.getFactory != nullptr, "exports GetPluginFactory");
    checks.expect (module.initialised, "InitDll returns true");
    checks.expect (module.ready(), "GetPluginFactory returns a factory");
    if (module.initialised && module.exitDll != nullptr)
    {
        module.factory.reset();
        checks.expect (module.exitDll(), "ExitDll returns true");
        module.initialised = false;
    }
}

// Compares the factory's info and both classes through all three class-info interfaces. It then
// builds an instance to check the controller id, the processor interface, the buses and the tail.
void checkFactory (Checks& checks, Module& module)
{
    auto& factory = *module.factory;
    PFactoryInfo factoryInfo {};
    checks.equal (factory.getFactoryInfo (&factoryInfo), kResultOk, "getFactoryInfo");
    checks.equal (std::string (factoryInfo.vendor), std::string ("Quorvix"), "factory vendor");
    checks.equal (std::string (factoryInfo.url), std::string (), "factory url");
    checks.equal (std::string (factoryInfo.email), std::string (), "factory e-mail");
    checks.equal (factoryInfo.flags, (int32) PFactoryInfo::kUnicode, "factory flags");
    checks.equal (factory.countClasses(), (int32) 2, "two classes");

    // Both extended interfaces are needed for the per-class loop; without them the function stops
    // here.
    auto factory2 = query<IPluginFactory2> (&factory);
    auto factory3 = query<IPluginFactory3> (&factory);
    checks.expect (factory2 != nullptr && factory3 != nullptr, "factory supports IPluginFactory2 and 3");
    if (factory2 == nullptr || factory3 == nullptr)
        return;

    struct Expected
    {
        const char* category;
        Bytes id;
    };
    // Index 0 must be the component class and index 1 the controller class.
    const Expected classes[] = { { "Audio Module Class", componentId }, { "Component Controller Class", controllerId } };

    for (int32 i = 0; i < 2; ++i)
    {
        const auto& expected = classes[i];
        const auto where = std::string ("class ") + std::to_string (i) + " ";

        PClassInfo info {};
        factory.getClassInfo (i, &info);
        // Comparing hex strings makes a failure print the actual and expected bytes.
        checks.equal (hex (toBytes (info.cid)), hex (expected.id), where + "identifier bytes");
        checks.equal (std::string (info.category), std::string (expected.category), where + "category");
        checks.equal (std::string (info.name), std::string ("Quorvix Veldspar"), where + "name");
        checks.equal (info.cardinality, (int32) PClassInfo::kManyInstances, where + "cardinality");

        PClassInfo2 info2 {};
        factory2->getClassInfo2 (i, &info2);
        checks.equal (hex (toBytes (info2.cid)), hex (expected.id), where + "identifier bytes (info 2)");
        checks.equal (std::string (info2.name), std::string ("Quorvix Veldspar"), where + "name (info 2)");
        checks.equal (std::string (info2.vendor), std::string ("Quorvix"), where + "vendor");
        checks.equal (std::string (info2.version), std::string ("1.0.1"), where + "version");
        checks.equal (std::string (info2.subCategories), std::string ("Fx|EQ"), where + "sub-categories");
        checks.equal (std::string (info2.sdkVersion), std::string (kVstVersionString), where + "SDK version");
        checks.equal (info2.classFlags, (uint32) 0, where + "class flags");

        PClassInfoW infoW {};
        factory3->getClassInfoUnicode (i, &infoW);
        checks.equal (hex (toBytes (infoW.cid)), hex (expected.id), where + "identifier bytes (unicode)");
        checks.equal (WinHost::narrow (infoW.name), std::string ("Quorvix Veldspar"), where + "unicode name");
        checks.equal (WinHost::narrow (infoW.vendor), std::string ("Quorvix"), where + "unicode vendor");
        checks.equal (WinHost::narrow (infoW.version), std::string ("1.0.1"), where + "unicode version");
        checks.equal (WinHost::narrow (infoW.sdkVersion), std::string (kVstVersionString), where + "unicode SDK version");
    }

    Instance instance (factory);
    checks.expect (instance.ready(), "component and controller created and connected");
    if (! instance.ready())
        return;

    TUID controllerClass {};
    instance.component->getControllerClassId (controllerClass);
    checks.equal (hex (toBytes (controllerClass)), hex (controllerId), "component names its controller");

    void* found = nullptr;
    TUID processorIid;
    std::memcpy (processorIid, processorInterfaceId.data(), 16);
    const auto result = instance.component->queryInterface (processorIid, &found);
    checks.expect (result == kResultOk && found != nullptr, "component answers the processor interface " + hex (processorInterfaceId));
    // queryInterface handed over a reference, so it is released here.
    if (found != nullptr)
        static_cast<FUnknown*> (found)->release();

    void* none = nullptr;
    TUID unknownClass {};
    checks.expect (factory.createInstance (unknownClass, Vst::IComponent::iid, &none) != kResultOk && none == nullptr,
                   "an unknown class id creates nothing");

    // The same BusInfo is reused for the output query, which overwrites every field that is
    // checked.
    Vst::BusInfo bus {};
    instance.component->getBusInfo (Vst::kAudio, Vst::kInput, 0, bus);
    checks.equal (WinHost::narrow (bus.name), std::string ("Input"), "input bus name");
    checks.equal (bus.channelCount, (int32) 2, "input bus channels");
    instance.component->getBusInfo (Vst::kAudio, Vst::kOutput, 0, bus);
    checks.equal (WinHost::narrow (bus.name), std::string ("Output"), "output bus name");
    checks.equal (bus.channelCount, (int32) 2, "output bus channels");
    checks.equal (instance.component->getBusCount (Vst::kAudio, Vst::kInput), (int32) 1, "one input bus");
    checks.equal (instance.component->getBusCount (Vst::kEvent, Vst::kInput), (int32) 0, "no MIDI input");
    checks.equal (instance.processor->getTailSamples(), (uint32) 0, "no tail");
}

// The first five parameters, in order, must match the rows. The ids gathered along the way drive
// the text checks below.
void checkParameters (Checks& checks, Module& module)
{
    Instance instance (*module.factory);
    if (! checks.expect (instance.ready(), "instance created"))
        return;
    auto& controller = *instance.controller;

    struct Row
    {
        const char* title;
        const char* units;
        double defaultNormalised;
    };
    // The Output Gain default of 24/36 follows from a linear map of -24 to +12 dB: 0 is -24 dB, 1
    // is +12 dB and 24/36 is 0 dB, as the texts below confirm.
    const Row rows[] = { { "Mud", "%", 0.0 }, { "Tightness", "%", 0.0 }, { "Focus", "%", 0.5 },
                         { "Mix", "%", 1.0 }, { "Output Gain", "dB", 24.0 / 36.0 } };

    checks.expect (controller.getParameterCount() >= 5, "at least five parameters");
    std::map<std::string, Vst::ParamID> ids;
    // Bounded by both 5 and the real count, so a shorter parameter list is never read past its
    // end.
    for (int32 i = 0; i < 5 && i < controller.getParameterCount(); ++i)
    {
        Vst::ParameterInfo info {};
        controller.getParameterInfo (i, info);
        const auto& row = rows[i];
        const auto where = "parameter " + std::to_string (i) + " ";
        checks.equal (WinHost::narrow (info.title), std::string (row.title), where + "title");
        checks.equal (WinHost::narrow (info.units), std::string (row.units), where + "units");
        checks.within (info.defaultNormalizedValue, row.defaultNormalised, 1e-6, where + "default");
        checks.within (controller.getParamNormalized (info.id), row.defaultNormalised, 1e-6, where + "initial value");
        checks.expect ((info.flags & Vst::ParameterInfo::kCanAutomate) != 0, where + "automatable");
        ids[row.title] = info.id;
    }

    struct Text
    {
        const char* title;
        double normalised;
        const char* text;
    };
    // Percent texts show the normalised value times 100 with one decimal; for example, 0.123 gives
    // "12.3 %".
    const Text texts[] = { { "Mud", 0.0, "0.0 %" },       { "Mud", 1.0, "100.0 %" },
                           { "Focus", 0.5, "50.0 %" },    { "Tightness", 0.123, "12.3 %" },
                           { "Output Gain", 0.0, "-24.0 dB" }, { "Output Gain", 1.0, "12.0 dB" },
                           { "Output Gain", 24.0 / 36.0, "0.0 dB" } };
    for (const auto& t : texts)
    {
        Vst::String128 text {};
        controller.getParamStringByValue (ids[t.title], t.normalised, text);
        checks.equal (WinHost::narrow (text), std::string (t.text),
                      std::string ("text of ") + t.title + " at " + std::to_string (t.normalised));
    }
}

// Uses a fresh instance for each layout, so an arrangement accepted earlier cannot affect the next
// query. Only stereo in with stereo out may be accepted.
void checkBuses (Checks& checks, Module& module)
{
    using namespace Vst::SpeakerArr;
    struct Layout
    {
        Vst::SpeakerArrangement in, out;
        bool accepted;
        const char* name;
    };
    const Layout layouts[] = { { kStereo, kStereo, true, "stereo in, stereo out" },
                               { kMono, kStereo, false, "mono in, stereo out" },
                               { kStereo, kMono, false, "stereo in, mono out" },
                               { kMono, kMono, false, "mono in, mono out" } };

    for (const auto& layout : layouts)
    {
        Instance instance (*module.factory);
        if (! checks.expect (instance.ready(), "instance created"))
            return;
        auto in = layout.in;
        auto out = layout.out;
        const auto result = instance.processor->setBusArrangements (&in, 1, &out, 1);
        checks.equal (result == kResultTrue, layout.accepted, std::string (layout.accepted ? "accepts " : "refuses ") + layout.name);
    }
}

void checkAudio (Checks& checks, Module& module)
{
    // Defaults pass audio through unchanged, sample for sample.
    {
        Instance instance (*module.factory);
        if (! checks.expect (instance.ready(), "instance created"))
            return;
        // The two channels get different frequencies and levels, so swapping or mixing the
        // channels would show up as a sample difference.
        StereoRun run { sine (250.0, 0.5f, 24000), sine (1000.0, 0.25f, 24000), {}, {} };
        checks.expect (runStereo (instance, run, {}), "processing with defaults");
        float worst = 0.0f;
        for (size_t i = 0; i < run.inLeft.size(); ++i)
            worst = std::max ({ worst, std::abs (run.outLeft[i] - run.inLeft[i]), std::abs (run.outRight[i] - run.inRight[i]) });
        checks.within (worst, 0.0, 1e-5, "defaults: largest difference from the input");
    }

    // Parameter changes act on both channels as the tone chain says: a 250 Hz
    // tone meets the centre of the mud cut (-15 dB at full mud), the dry/wet
    // blend mixes it back, the output gain scales everything.
    const auto fullCutGain = std::pow (10.0, -15.0 / 20.0);
    struct Case
    {
        const char* name;
        double mud, mix, outputGainDb;
        double expectedDb;
    };
    const Case cases[] = {
        { "mud 100 %", 1.0, 1.0, 0.0, -15.0 },
        { "mud 100 %, mix 0 %", 1.0, 0.0, 0.0, 0.0 },
        { "mud 100 %, mix 50 %", 1.0, 0.5, 0.0, 20.0 * std::log10 (0.5 * (1.0 + fullCutGain)) },
        { "output gain -6 dB", 0.0, 1.0, -6.0, -6.0 },
    };

    for (const auto& c : cases)
    {
        Instance instance (*module.factory);
        if (! checks.expect (instance.ready(), "instance created"))
            return;
        auto ids = instance.parameterIds();
        // Output Gain is normalised with (dB + 24) / 36, so -6 dB becomes 0.5.
        const std::vector<std::pair<Vst::ParamID, double>> changes {
            { ids["Mud"], c.mud }, { ids["Mix"], c.mix }, { ids["Output Gain"], (c.outputGainDb + 24.0) / 36.0 }
        };
        // One second at 48 kHz. Only the second half is measured, so the first half-second is left
        // out of the level comparison.
        const size_t length = 48000;
        StereoRun run { sine (250.0, 0.5f, length), sine (250.0, 0.2f, length), {}, {} };
        if (! checks.expect (runStereo (instance, run, changes), std::string ("processing with ") + c.name))
            continue;

        const size_t settled = length / 2;
        // The level change is output dB minus input dB over the same samples, allowed to differ
        // from the expected value by 0.2 dB.
        checks.within (rmsDb (run.outLeft, settled) - rmsDb (run.inLeft, settled), c.expectedDb, 0.2,
                     std::string (c.name) + ": left level change in dB");
        checks.within (rmsDb (run.outRight, settled) - rmsDb (run.inRight, settled), c.expectedDb, 0.2,
                     std::string (c.name) + ": right level change in dB");
    }
}

// Sets values through process on a first instance and saves its state. It then restores that state
// into a second instance, compares the controller's values and checks that saving again gives
// identical bytes.
void checkState (Checks& checks, Module& module)
{
    // The stream is reference counted and must outlive the first instance; it is released at the
    // end.
    WinHost::MemoryStream* saved = new WinHost::MemoryStream();
    std::map<std::string, double> values { { "Mud", 0.7 }, { "Tightness", 0.25 }, { "Focus", 0.9 },
                                           { "Mix", 0.6 }, { "Output Gain", 0.5 } };
    {
        Instance instance (*module.factory);
        if (! checks.expect (instance.ready(), "first instance created"))
            return;
        auto ids = instance.parameterIds();
        std::vector<std::pair<Vst::ParamID, double>> changes;
        for (const auto& [title, value] : values)
            changes.emplace_back (ids[title], value);
        // One block is enough, since all the changes are delivered in the first block.
        StereoRun run { sine (100.0, 0.1f, blockSize), sine (100.0, 0.1f, blockSize), {}, {} };
        checks.expect (runStereo (instance, run, changes), "parameter changes delivered through process");
        checks.equal (instance.component->getState (saved), kResultOk, "component getState");
        checks.expect (saved->data.size() > 16, "state has content (" + std::to_string (saved->data.size()) + " bytes)");
    }

    Instance restored (*module.factory);
    if (! checks.expect (restored.ready(), "second instance created"))
        return;
    // Each read starts from byte 0, so the stream is rewound before setState and again before
    // setComponentState.
    saved->position = 0;
    checks.equal (restored.component->setState (saved), kResultOk, "component setState");
    // The controller takes its values from the processor it is connected to; its
    // result is the SDK base class's (not implemented), so only the values count.
    saved->position = 0;
    restored.controller->setComponentState (saved);

    auto ids = restored.parameterIds();
    for (const auto& [title, value] : values)
        checks.within (restored.controller->getParamNormalized (ids[title]), value, 1e-4, "restored " + title);

    auto* again = new WinHost::MemoryStream();
    restored.component->getState (again);
    // The round trip must reproduce the saved bytes exactly.
    checks.expect (again->data == saved->data, "saving the restored instance gives the same bytes");
    again->release();
    saved->release();
}

//==============================================================================
void pumpMessages (DWORD milliseconds)
{
    const auto end = GetTickCount() + milliseconds;
    while (GetTickCount() < end)
    {
        MSG msg;
        while (PeekMessageA (&msg, nullptr, 0, 0, PM_REMOVE))
        {
            TranslateMessage (&msg);
            DispatchMessageA (&msg);
        }
        Sleep (10);
    }
}

// Takes 0x00RRGGBB pixels, top row first, and writes an 8-bit RGB image. libpng jumps back to the
// setjmp on an error, and that branch frees everything and returns false.
bool writePng (const std::string& path, int width, int height, const std::vector<uint32_t>& bgra)
{
    auto* file = std::fopen (path.c_str(), "wb");
    if (file == nullptr)
        return false;
    auto* png = png_create_write_struct (PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    auto* info = png_create_info_struct (png);
    if (setjmp (png_jmpbuf (png)))
    {
        png_destroy_write_struct (&png, &info);
        std::fclose (file);
        return false;
    }
    png_init_io (png, file);
    png_set_IHDR (png, info, (png_uint_32) width, (png_uint_32) height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                  PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info (png, info);
    std::vector<png_byte> row ((size_t) width * 3);
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            const auto p = bgra[(size_t) (y * width + x)];
            // Bits 16–23 hold red, 8–15 green and 0–7 blue, written in R, G, B order.
            row[(size_t) x * 3 + 0] = (png_byte) ((p >> 16) & 0xff);
            row[(size_t) x * 3 + 1] = (png_byte) ((p >> 8) & 0xff);
            row[(size_t) x * 3 + 2] = (png_byte) (p & 0xff);
        }
        png_write_row (png, row.data());
    }
    png_write_end (png, nullptr);
    png_destroy_write_struct (&png, &info);
    return std::fclose (file) == 0;
}

// The host window's own fill: any of it left after the editor has painted is
// area the editor did not cover.
constexpr COLORREF hostFill = RGB (255, 0, 255);
// The host fill as it appears in captured 0x00RRGGBB pixels. Because red and blue are equal, the
// value is the same in COLORREF byte order.
constexpr uint32_t hostFillPixel = 0x00ff00ff;

// The window's client area as 0x00RRGGBB pixels, top row first.
std::vector<uint32_t> captureClientArea (HWND window, int width, int height)
{
    std::vector<uint32_t> pixels ((size_t) width * (size_t) height, 0);
    auto* windowDc = GetDC (window);
    auto* memoryDc = CreateCompatibleDC (windowDc);
    BITMAPINFO bitmapInfo {};
    bitmapInfo.bmiHeader.biSize = sizeof (BITMAPINFOHEADER);
    bitmapInfo.bmiHeader.biWidth = width;
    // A negative height gives a top-down bitmap, so row 0 is the top row, as writePng expects.
    bitmapInfo.bmiHeader.biHeight = -height;
    bitmapInfo.bmiHeader.biPlanes = 1;
    bitmapInfo.bmiHeader.biBitCount = 32;
    bitmapInfo.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    auto* bitmap = CreateDIBSection (windowDc, &bitmapInfo, DIB_RGB_COLORS, &bits, nullptr, 0);
    auto* old = SelectObject (memoryDc, bitmap);
    // Copies the window's client area into the memory bitmap. GdiFlush makes sure GDI has finished
    // before the bits are read.
    BitBlt (memoryDc, 0, 0, width, height, windowDc, 0, 0, SRCCOPY | CAPTUREBLT);
    GdiFlush();
    std::memcpy (pixels.data(), bits, pixels.size() * 4);
    SelectObject (memoryDc, old);
    DeleteObject (bitmap);
    DeleteDC (memoryDc);
    ReleaseDC (window, windowDc);
    // Clears the top byte so that comparisons with hostFillPixel ignore it.
    for (auto& p : pixels)
        p &= 0x00ffffff;
    return pixels;
}

// Creates the editor view and checks its 880 by 560 size. It opens a host window with that client
// size, filled with hostFill, attaches the editor and waits for it to paint. It then checks
// coverage and colours, saves a screenshot and tears everything down in order.
void checkEditor (Checks& checks, Module& module, const std::string& outputFolder)
{
    Instance instance (*module.factory);
    if (! checks.expect (instance.ready(), "instance created"))
        return;

    Ptr<IPlugView> view (instance.controller->createView (Vst::ViewType::kEditor));
    if (! checks.expect (view != nullptr, "controller creates the editor view"))
        return;
    checks.equal (view->isPlatformTypeSupported (kPlatformTypeHWND), kResultTrue, "HWND supported");

    ViewRect size {};
    view->getSize (&size);
    checks.equal (size.getWidth(), (int32) 880, "editor width");
    checks.equal (size.getHeight(), (int32) 560, "editor height");

    WNDCLASSA windowClass {};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA (nullptr);
    windowClass.lpszClassName = "QuorvixTestHostWindow";
    windowClass.hbrBackground = CreateSolidBrush (hostFill);
    RegisterClassA (&windowClass);

    RECT frame { 0, 0, size.getWidth(), size.getHeight() };
    // Grows the rectangle by the frame and title bar, so that the client area matches the editor
    // size exactly.
    AdjustWindowRect (&frame, WS_OVERLAPPEDWINDOW, FALSE);
    auto* window = CreateWindowA (windowClass.lpszClassName, "Quorvix Veldspar", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                  0, 0, frame.right - frame.left, frame.bottom - frame.top,
                                  nullptr, nullptr, windowClass.hInstance, nullptr);
    if (! checks.expect (window != nullptr, "host window created"))
        return;

    auto* plugFrame = new WinHost::PlugFrame();
    view->setFrame (plugFrame);
    checks.equal (view->attached (window, kPlatformTypeHWND), kResultOk, "editor attached to the host window");
    const int width = size.getWidth();
    const int height = size.getHeight();
    std::vector<uint32_t> pixels;
    size_t uncovered = 0;

    // Let the editor's timers run for a second, then wait (up to ten seconds on a
    // busy machine) until it has painted over the host window's fill.
    pumpMessages (1000);
    // At most 40 tries of 250 ms each add up to 10 s after the first second. The editor counts as
    // covering the window when fewer than 1 % of the pixels show the host fill: for 880 × 560 =
    // 492800 pixels, that means fewer than 4928.
    for (int attempt = 0; attempt < 40; ++attempt)
    {
        pixels = captureClientArea (window, width, height);
        uncovered = (size_t) std::count (pixels.begin(), pixels.end(), hostFillPixel);
        if (uncovered < pixels.size() / 100)
            break;
        pumpMessages (250);
    }

    // Counts distinct colours; more than one shows that the editor drew more than a flat fill.
    const std::set<uint32_t> colours (pixels.begin(), pixels.end());
    checks.expect (uncovered < pixels.size() / 100, "the editor covers its window (" + std::to_string (uncovered) + " host pixels left)");
    checks.expect (colours.size() > 1, "the editor drew something (" + std::to_string (colours.size()) + " colours)");

    const auto png = outputFolder + "\\editor-windows.png";
    checks.expect (writePng (png, width, height, pixels), "screenshot written to " + png);

    // Tears down in order: remove the view, clear its frame, release the view, release the frame,
    // destroy the window, then pump messages so the destroy messages are handled.
    checks.equal (view->removed(), kResultOk, "editor removed");
    view->setFrame (nullptr);
    view.reset();
    plugFrame->release();
    DestroyWindow (window);
    pumpMessages (100);
}
} // namespace

// argv[1] names the check, argv[2] the module and the optional argv[3] the output folder, which
// defaults to ".". Both paths are converted to Windows form. "exports" runs by itself because it
// tests loading; every other check receives a module that is already loaded. Usage errors return
// 2.
int main (int argc, char** argv)
{
    if (argc < 3)
    {
        std::fprintf (stderr, "usage: %s exports|factory|parameters|buses|audio|state|editor <module.vst3> [output folder]\n", argv[0]);
        return 2;
    }
    const std::string check = argv[1];
    const auto modulePath = WinHost::toWindowsPath (argv[2]);
    const auto outputFolder = WinHost::toWindowsPath (argc > 3 ? argv[3] : ".");

    // Started before the module loads, so the count checked at the end covers the whole run.
    WinHost::captureDebugOutput();
    Checks checks;
    if (check == "exports")
    {
        checkExports (checks, modulePath);
        return checks.exitCode();
    }

    const std::map<std::string, std::function<void (Module&)>> runs {
        { "factory", [&] (Module& m) { checkFactory (checks, m); } },
        { "parameters", [&] (Module& m) { checkParameters (checks, m); } },
        { "buses", [&] (Module& m) { checkBuses (checks, m); } },
        { "audio", [&] (Module& m) { checkAudio (checks, m); } },
        { "state", [&] (Module& m) { checkState (checks, m); } },
        { "editor", [&] (Module& m) { checkEditor (checks, m, outputFolder); } },
    };
    const auto run = runs.find (check);
    if (run == runs.end())
    {
        std::fprintf (stderr, "unknown check %s\n", check.c_str());
        return 2;
    }

    {
        // The module lives in its own scope, so ExitDll and FreeLibrary have run before the
        // assertion count is checked.
        Module module (modulePath);
        if (checks.expect (module.ready(), "module loaded: " + modulePath))
            run->second (module);
    }
    checks.equal (WinHost::debugAssertionCount(), 0, "framework assertions raised in the module");
    return checks.exitCode();
}
