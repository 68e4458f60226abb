/*
 * Builds XML descriptions of two small device types, parses them into one map that the tests
 * share, and adds a product list and file helpers. IntObject writes one object, TypeList gathers
 * the objects of a type, and MakeTypes joins both types under one root and reads them. TestTypes
 * keeps the parsed result.
 */
#include "LibraryTestTypes.h"

#include "model/CryptClass2.h"
#include "model/DescriptionFiles.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace libtests {

namespace {

// name and flags go into the XML unescaped, so flags must be well-formed elements.
std::string IntObject(const char* name, int id, int sid, const std::string& flags, int value, int channel = 0)
{
    return "<object name=\"" + std::string(name) + "\" id=\"" + std::to_string(id) + "\" sid=\"" + std::to_string(sid) +
           "\" dtype=\"int\">" + flags + "<ch c=\"" + std::to_string(channel) + "\"/><count>1</count><def><int>" +
           std::to_string(value) + "</int></def><initial><def/></initial></object>";
}

std::string TypeList(int type, const char* name, int presets, int speakers)
{
    const std::string rw = "<readable/><writeable/>";
    // The doubled backslash writes the four characters \x00, as XML cannot hold a NUL byte.
    std::string body = "<object name=\"Device Name\" id=\"1\" sid=\"0\" dtype=\"string\">" + rw +
                       "<sysparam/><ch c=\"0\"/><count>16</count><def><char>\\x00</char></def>"
                       "<initial><string>" + std::string(name) + "</string></initial></object>";
    body += IntObject("Standby", 4, 0, rw + "<sysparam/>", 0);
    body += IntObject("Bus Mode", 4, 1, rw + "<sysparam/><mark m=\"1\"/>", 1);
    body += IntObject("Presets", 5, 4, "<readable/>", presets);
    // A negative count leaves the object out; 0, as for kPresetType, still writes it with value 0.
    if (speakers >= 0)
        body += IntObject("Speakers", 5, 5, "<readable/>", speakers);
    // The pairs differ in sid and channel: Speaker 1 is sid 14 on channel 0, Speaker 2 sid 15 on
    // channel 1.
    body += IntObject("Speaker 1", 5, 14, rw + "<preset/><mark m=\"4\"/>", 0, 0);
    body += IntObject("Speaker 2", 5, 15, rw + "<preset/><mark m=\"4\"/>", 0, 1);
    body += IntObject("Output Gain 1", 26, 10, rw + "<preset/>", 0);
    body += IntObject("Output Gain 2", 26, 11, rw + "<preset/>", 0, 1);
    body += IntObject("Crossover Mode", 30, 1, rw + "<mark m=\"1\"/>", 2);
    body += IntObject("Level Meter", 48, 1, "<readable/>", 0);
    return "<objectlist><head><deviceinfo><type>" + std::to_string(type) + "</type><name>" + name +
           "</name><swrev>1.4.0</swrev></deviceinfo><version>1.0</version></head><body>" + body +
           "</body></objectlist>";
}

model::DeviceObjectMap MakeTypes()
{
    const std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?><root>" +
                             TypeList(kSpeakerType, kSpeakerProduct, 3, 2) +
                             TypeList(kPresetType, kPresetProduct, 2, 0) + "</root>";
    model::DeviceObjectMap types;
    std::string error;
    // EXPECT, since ASSERT cannot be used in a function that returns a value; after a failure the
    // map is still returned.
    EXPECT_EQ(model::ReadDescriptionMap(types, text, "", "test types", error), 0) << error;
    return types;
}

} // namespace

const model::DeviceObjectMap& TestTypes()
{
    // Parsed on the first call only, so a read failure is reported in the test that calls first.
    static const model::DeviceObjectMap types = MakeTypes();
    return types;
}

std::vector<libraries::ProductEntry> TestProducts()
{
    // Type 99 has no description in TestTypes.
    return {{"Unknown", 99}, {kSpeakerProduct, kSpeakerType}, {kPresetProduct, kPresetType}};
}

void WriteAll(const std::string& path, const std::string& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // The qualifier is needed: without it this function would call itself.
    libfakes::WriteAll(path, bytes);
}

std::string Encipher(const std::string& text, const std::string& key)
{
    std::string out;
    model::CryptClass2().Crypt(out, text, key);
    return out;
}

} // namespace libtests
