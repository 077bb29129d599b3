// What a VST3 host reads from the module itself, before any JUCE wrapper: the
// exports, the factory, its two classes and their identifiers.
#include "support/HostedPlugin.h"

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/vsttypes.h>

#include <dlfcn.h>
#include <gtest/gtest.h>

using namespace Steinberg;

namespace
{
// Loads the module the way a VST3 host does, and undoes it in reverse on destruction. The
// destructor releases the factory, calls ModuleExit only if ModuleEntry succeeded, then calls
// dlclose.
class Module
{
public:
    Module()
    {
        const auto binary = Quorvix::Testing::bundleFile().getChildFile ("Contents/x86_64-linux/Quorvix Veldspar.so");
        // RTLD_NOW resolves every symbol at load, so an unresolved one fails here rather than
        // midway through a test.
        handle = dlopen (binary.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr)
            return;
        // entered holds ModuleEntry's result and stays false when that export is missing.
        if (auto* entry = (bool (*) (void*)) dlsym (handle, "ModuleEntry"))
            entered = entry (handle);
    }

    ~Module()
    {
        // The factory's code lives in the module, so it is released before ModuleExit and dlclose.
        if (factory != nullptr)
            factory->release();
        if (entered)
            if (auto* exitModule = (bool (*)()) dlsym (handle, "ModuleExit"))
                exitModule();
        if (handle != nullptr)
            dlclose (handle);
    }

    IPluginFactory* getFactory()
    {
        // The factory is fetched once and cached, and later calls return the same pointer.
        if (factory == nullptr && handle != nullptr)
            if (auto* get = (IPluginFactory * (*) ()) dlsym (handle, "GetPluginFactory"))
                factory = get();
        return factory;
    }

    // queryInterface hands back a referenced interface that the caller must release, as the
    // class-info test does with factory2 and factory3.
    template <typename Interface>
    Interface* query()
    {
        void* result = nullptr;
        if (getFactory() == nullptr || getFactory()->queryInterface (Interface::iid, &result) != kResultOk)
            return nullptr;
        return static_cast<Interface*> (result);
    }

    void* handle = nullptr;
    bool entered = false;

private:
    IPluginFactory* factory = nullptr;
};

// Prints the 16 bytes in memory order as 32 uppercase hex digits, each byte padded to two.
std::string hex (const TUID id)
{
    std::string text;
    for (int i = 0; i < 16; ++i)
        text += juce::String::toHexString ((juce::uint8) id[i]).paddedLeft ('0', 2).toUpperCase().toStdString();
    return text;
}

juce::String fromUtf16 (const char16* text)
{
    return juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (text)));
}
} // namespace

TEST (BundleModule, ExportsTheEntryPointsAndDescribesTheFactory)
{
    Module module;
    ASSERT_NE (module.handle, nullptr) << dlerror();
    EXPECT_TRUE (module.entered);
    EXPECT_NE (dlsym (module.handle, "ModuleExit"), nullptr);

    auto* factory = module.getFactory();
    ASSERT_NE (factory, nullptr);

    PFactoryInfo info;
    ASSERT_EQ (factory->getFactoryInfo (&info), kResultOk);
    EXPECT_STREQ (info.vendor, "Quorvix");
    EXPECT_STREQ (info.url, "");
    EXPECT_STREQ (info.email, "");
    // 16 is the SDK's Unicode factory flag (1 << 4), and it must be the only flag set.
    EXPECT_EQ (info.flags, 16);
}

TEST (BundleModule, RegistersComponentThenControllerWithTheirIdentity)
{
    Module module;
    auto* factory = module.getFactory();
    ASSERT_NE (factory, nullptr);
    // Class 0 must be the component and class 1 the controller; the expected table is indexed the
    // same way.
    ASSERT_EQ (factory->countClasses(), 2);

    auto* factory2 = module.query<IPluginFactory2>();
    auto* factory3 = module.query<IPluginFactory3>();
    ASSERT_NE (factory2, nullptr);
    ASSERT_NE (factory3, nullptr);

    struct Expected { const char* category; const char* canonicalId; };
    // The canonical 128-bit values; on Linux the four 32-bit words lie in memory
    // big-endian, so the bytes read in the same order as the canonical text.
    const Expected expected[] = {
        { "Audio Module Class", "ABCDEF019182FAEB5172767856736472" },
        { "Component Controller Class", "ABCDEF011234ABCD5172767856736472" },
    };

    for (int32 i = 0; i < 2; ++i)
    {
        SCOPED_TRACE (expected[i].category);
        PClassInfo info;
        ASSERT_EQ (factory->getClassInfo (i, &info), kResultOk);
        EXPECT_STREQ (info.category, expected[i].category);
        EXPECT_STREQ (info.name, "Quorvix Veldspar");
        // 0x7FFFFFFF is the SDK's many-instances cardinality.
        EXPECT_EQ (info.cardinality, 0x7FFFFFFF);
        EXPECT_EQ (hex (info.cid), expected[i].canonicalId);
        FUID fuid (info.cid);
        char8 canonical[40] {};
        fuid.toString (canonical);
        // FUID::toString spells the same identifier, so both readings must match the canonical
        // text.
        EXPECT_EQ (juce::String (canonical), expected[i].canonicalId);

        PClassInfo2 info2;
        ASSERT_EQ (factory2->getClassInfo2 (i, &info2), kResultOk);
        EXPECT_STREQ (info2.name, "Quorvix Veldspar");
        EXPECT_STREQ (info2.vendor, "Quorvix");
        EXPECT_STREQ (info2.version, "1.0.1");
        EXPECT_STREQ (info2.subCategories, "Fx|EQ");
        EXPECT_STREQ (info2.sdkVersion, kVstVersionString);
        EXPECT_EQ (info2.classFlags, 0u);
        EXPECT_EQ (info2.cardinality, 0x7FFFFFFF);

        PClassInfoW infoW;
        ASSERT_EQ (factory3->getClassInfoUnicode (i, &infoW), kResultOk);
        EXPECT_EQ (fromUtf16 (infoW.name), "Quorvix Veldspar");
        EXPECT_EQ (fromUtf16 (infoW.vendor), "Quorvix");
        EXPECT_EQ (fromUtf16 (infoW.version), "1.0.1");
        EXPECT_EQ (fromUtf16 (infoW.sdkVersion), juce::String (kVstVersionString));
        EXPECT_STREQ (infoW.subCategories, "Fx|EQ");
        EXPECT_STREQ (infoW.category, expected[i].category);
    }
    EXPECT_STREQ (kVstVersionString, "VST 3.7.2");

    factory2->release();
    factory3->release();
}

TEST (BundleModule, CreatesTheComponentByItsIdentifierAndNothingElse)
{
    Module module;
    auto* factory = module.getFactory();
    ASSERT_NE (factory, nullptr);

    PClassInfo info;
    ASSERT_EQ (factory->getClassInfo (0, &info), kResultOk);
    void* component = nullptr;
    ASSERT_EQ (factory->createInstance (info.cid, Vst::IComponent::iid, &component), kResultOk);
    ASSERT_NE (component, nullptr);
    static_cast<Vst::IComponent*> (component)->release();

    // An identifier that matches neither registered class.
    TUID unknown = { 0x12, 0x34, 0x56, 0x78, 0x12, 0x34, 0x56, 0x78, 0x12, 0x34, 0x56, 0x78, 0x12, 0x34, 0x56, 0x78 };
    void* nothing = nullptr;
    EXPECT_NE (factory->createInstance (unknown, Vst::IComponent::iid, &nothing), kResultOk);
    // A refused creation must leave the output pointer at null.
    EXPECT_EQ (nothing, nullptr);
}
