#pragma once

// The GLL configuration text (.xglc) of a beam array: a small record tree (configuration, box,
// input, element filters) that renders itself line by line. Numbers never depend on the locale.

#include <memory>
#include <string>
#include <vector>

namespace models {

class GllConfigWriter {
public:
    // One line: the indentation (four blanks per level), the quoted name and, when given, a
    // comma, a blank and the value.
    static void Indent(std::string& out, int level);
    static void WriteString(std::string& out, int level, const std::string& name, const std::string* value = nullptr);
    static void WriteBool(std::string& out, int level, const std::string& name, bool value);
    static void WriteInt(std::string& out, int level, const std::string& name, int value);
    static void WriteFloat(std::string& out, int level, const std::string& name, float value);
    // Two decimals and a point.
    static std::string FloatText(float value);
};

struct GllElementFilter {
    int number = 0;
    bool bypass = false;
    float gain = 0.0f;
    float delay = 0.0f; // seconds times the speed of sound
    bool invertPolarity = false;
    std::vector<std::unique_ptr<GllElementFilter>> subFilters;

    void SetDelay(float seconds) { delay = seconds * 340.0f; }
    void Render(std::string& out, int level) const;
};

struct GllInput {
    std::vector<GllElementFilter> filters;
    void Render(std::string& out, int level) const;
};

struct GllBox {
    std::string boxType;
    float connectingAngle = 0.0f;
    float gain = 0.0f;
    std::vector<GllInput> inputs;
    void Render(std::string& out, int level) const;
};

struct GllConfiguration {
    std::string header;
    bool pinpointUsed = false;
    int pinpoint = 0;
    float angle = 0.0f;
    std::vector<GllBox> boxes;
    std::string Render() const;
};

} // namespace models
