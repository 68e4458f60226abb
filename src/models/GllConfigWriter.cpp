/*
 * Turns a tree of configuration, boxes, inputs and element filters into indented, line-based text.
 * GllConfiguration::Render creates the string and passes it down; each nested Render appends its
 * own lines and hands its children a deeper indent level. Lists are preceded by a line with their
 * element count, so the order of the calls is the format itself.
 */
#include "models/GllConfigWriter.h"

#include <charconv>

namespace models {

// Four spaces per level. The level must not be negative, because the cast to size_t would turn it
// into a huge length.
void GllConfigWriter::Indent(std::string& out, int level) { out.append(size_t(4 * level), ' '); }

// A null value gives a line with the quoted name alone, as used for section headings; an empty
// string still gives a comma and a pair of quotes.
void GllConfigWriter::WriteString(std::string& out, int level, const std::string& name, const std::string* value)
{
    Indent(out, level);
    out += '"' + name + '"';
    if (value)
        out += ", \"" + *value + '"';
    out += '\n';
}

void GllConfigWriter::WriteBool(std::string& out, int level, const std::string& name, bool value)
{
    const std::string text = value ? "Yes" : "No";
    WriteString(out, level, name, &text);
}

void GllConfigWriter::WriteInt(std::string& out, int level, const std::string& name, int value)
{
    Indent(out, level);
    out += '"' + name + "\", " + std::to_string(value) + '\n';
}

void GllConfigWriter::WriteFloat(std::string& out, int level, const std::string& name, float value)
{
    Indent(out, level);
    out += '"' + name + "\", " + FloatText(value) + '\n';
}

// std::to_chars ignores the locale, so the decimal separator is always a point: 1.5f gives 1.50.
// The largest finite float needs 43 characters with sign and decimals, so the buffer suffices. No
// terminator is written, hence the string is built from the end pointer.
std::string GllConfigWriter::FloatText(float value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, double(value), std::chars_format::fixed, 2);
    return std::string(buffer, result.ptr);
}

namespace {
using W = GllConfigWriter;

const std::string kLspk = "General Lspk";
const std::string kLspkVersion = "1.0";
} // namespace

void GllElementFilter::Render(std::string& out, int level) const
{
    const std::string numberText = std::to_string(number);
    W::WriteString(out, level, "Override Internal Filter", &numberText);
    const int inner = level + 1;
    W::WriteString(out, inner, "GFB");
    W::WriteString(out, inner, "Format", &kLspk);
    W::WriteString(out, inner, "FormatVersion", &kLspkVersion);
    W::WriteBool(out, inner, "Bypass", bypass);
    W::WriteFloat(out, inner, "Gain", gain);
    W::WriteFloat(out, inner, "Delay", delay);
    W::WriteBool(out, inner, "Invert Polarity", invertPolarity);
    W::WriteInt(out, inner, "Filters", int(subFilters.size()));
    // The entries are dereferenced unchecked, so none may be null.
    for (const auto& filter : subFilters)
        filter->Render(out, inner + 1);
}

// Overrides sit three levels below the input: an input at level 5 renders its filters at level 8
// and their fields at level 9.
void GllInput::Render(std::string& out, int level) const
{
    static const std::string kInternal = "keyFilterDef1";
    static const std::string kOverride = "New Filter";
    W::WriteString(out, level, "Input");
    W::WriteString(out, level + 1, "Internal Filter", &kInternal);
    W::WriteString(out, level + 2, "Override Setting", &kOverride);
    W::WriteInt(out, level + 2, "Internal Filters To Override", int(filters.size()));
    for (const GllElementFilter& filter : filters)
        filter.Render(out, level + 3);
    // The external filter is a constant neutral block: no bypass, zero gain and delay, no filters.
    W::WriteString(out, level + 1, "External Filter");
    const int inner = level + 2;
    W::WriteString(out, inner, "GFB");
    W::WriteString(out, inner, "Format", &kLspk);
    W::WriteString(out, inner, "FormatVersion", &kLspkVersion);
    W::WriteBool(out, inner, "Bypass", false);
    W::WriteFloat(out, inner, "Gain", 0.0f);
    W::WriteFloat(out, inner, "Delay", 0.0f);
    W::WriteBool(out, inner, "Invert Polarity", false);
    W::WriteInt(out, inner, "Filters", 0);
}

void GllBox::Render(std::string& out, int level) const
{
    static const std::string kInputConfig = "Input";
    W::WriteString(out, level, "Element");
    W::WriteString(out, level + 1, "Box Type", &boxType);
    W::WriteFloat(out, level + 1, "Connecting Angle", connectingAngle);
    W::WriteFloat(out, level + 1, "Gain", gain);
    W::WriteString(out, level + 1, "Input Config", &kInputConfig);
    W::WriteInt(out, level + 2, "Inputs", int(inputs.size()));
    for (const GllInput& input : inputs)
        input.Render(out, level + 3);
}

std::string GllConfiguration::Render() const
{
    static const std::string kFormat = "GLL Configuration";
    static const std::string kVersion = "1.01";
    static const std::string kFrame = "Frame";
    std::string out;
    W::WriteString(out, 0, "GLC");
    W::WriteString(out, 0, "Format", &kFormat);
    W::WriteString(out, 0, "FormatVersion", &kVersion);
    out += '\n';
    W::WriteString(out, 0, "Configuration");
    // The header goes out verbatim, without indent or quotes, so it must already contain both.
    out += header + '\n';
    W::WriteString(out, 1, "Frame", &kFrame);
    W::WriteBool(out, 1, "Pinpoint Used", pinpointUsed);
    W::WriteInt(out, 1, "Pinpoint", pinpoint);
    W::WriteFloat(out, 1, "Angle", angle);
    W::WriteInt(out, 1, "Elements", int(boxes.size()));
    for (const GllBox& box : boxes)
        box.Render(out, 2);
    return out;
}

} // namespace models
