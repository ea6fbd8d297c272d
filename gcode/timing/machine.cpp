/*
 * Reads a machine's limits from the text of a controller INI file, or builds the default machine.
 * Find rescans the whole text for each section and key. Positive accepts only a positive number up
 * to 1e12. ReadMachineIni converts every limit to mm and seconds and keeps the first missing or
 * bad value as its problem.
 */
#include "gcode/timing/machine.h"

#include <charconv>
#include <optional>

#include "gcode/text/numeric_text.h"

namespace gcode {
namespace {

constexpr double kMillimetresPerInch = 25.4;

std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// The value of `key` in `section`, as the controller finds it: the first one.
std::optional<std::string_view> Find(std::string_view ini, std::string_view section,
                                     std::string_view key) {
    std::string_view current;
    while (!ini.empty()) {
        const auto end = ini.find('\n');
        std::string_view line = Trim(ini.substr(0, end));
        ini = end == std::string_view::npos ? std::string_view{} : ini.substr(end + 1);
        if (line.empty() || line.front() == '#' || line.front() == ';') continue;
        if (line.front() == '[') {
            // A header without ']' makes find return npos, so npos - 1 takes the rest of the line
            // as the section's name.
            current = line.substr(1, line.find(']') - 1);
            continue;
        }
        const auto equals = line.find('=');
        // Keys are compared after trimming, and the first match returns at once, so later repeats
        // of a key are ignored.
        if (current == section && equals != std::string_view::npos &&
            Trim(line.substr(0, equals)) == key) {
            return Trim(line.substr(equals + 1));
        }
    }
    return std::nullopt;
}

std::optional<double> Positive(std::string_view text) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Rejects trailing words, NaN, zero, negatives and anything above 1e12, infinity included:
    // "20" gives 20, while "20 mm" and "-1" give nothing.
    if (error != std::errc{} || Trim(std::string_view(end, text.data() + text.size())) != "" ||
        !(value > 0) || value > 1e12) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

Machine DefaultMachine() {
    Machine machine;
    machine.name = "默认（快移 " + NumberToText(kDefaultRapid * 60) + " mm/min，加速度 " +
                   NumberToText(kDefaultAcceleration) + " mm/s²）";
    machine.rapidVelocity = kDefaultRapid;
    machine.axes.fill({kDefaultRapid, kDefaultAcceleration});
    return machine;
}

std::variant<Machine, std::string> ReadMachineIni(std::string_view ini, std::string name) {
    std::string problem;
    // After the first problem every later lookup returns 0 without searching, so the message names
    // only that first value; the machine holding those zeros is never returned.
    const auto number = [&](std::string_view section, std::string_view key) -> double {
        if (!problem.empty()) return 0;
        const auto text = Find(ini, section, key);
        const auto value = text ? Positive(*text) : std::nullopt;
        if (!value) {
            problem = "INI " + std::string(text ? "里" : "缺少") + " [" + std::string(section) +
                      "] " + std::string(key) + (text ? " 不是正数" : "");
        }
        return value.value_or(0);
    };
    // Checked before any number is read; a missing LINEAR_UNITS means mm, and an unknown one
    // returns its problem at once.
    const auto units = Find(ini, "TRAJ", "LINEAR_UNITS");
    double scale = 1;
    if (units && (*units == "inch" || *units == "in" || *units == "imperial")) {
        scale = kMillimetresPerInch;
    } else if (units && *units != "mm" && *units != "metric") {
        return "INI 里 [TRAJ] LINEAR_UNITS 不是 mm 或 inch";
    }
    Machine machine;
    machine.name = std::move(name);
    machine.servoPeriod = number("EMCMOT", "SERVO_PERIOD") * 1e-9;
    machine.rapidVelocity = number("TRAJ", "MAX_LINEAR_VELOCITY") * scale;
    const std::string_view coordinates = Find(ini, "TRAJ", "COORDINATES").value_or("XYZ");
    for (std::size_t axis = 0; axis < 3; ++axis) {
        const char letter = "XYZ"[axis];
        // With trivial kinematics an axis is the joint at its letter's place in COORDINATES.
        std::size_t joint = 0;
        // Blanks are skipped and case is ignored: in "X Y Z" Z is joint 2, in "XYYZ" it is joint
        // 3, and a letter not listed gets the count of all letters.
        for (char c : coordinates) {
            if (c == letter || c == letter + ('a' - 'A')) break;
            if (c != ' ') ++joint;
        }
        const std::string axisSection = std::string("AXIS_") + letter;
        const std::string jointSection = "JOINT_" + std::to_string(joint);
        for (const auto& [key, limit] :
             {std::pair{"MAX_VELOCITY", &AxisLimits::velocity},
              std::pair{"MAX_ACCELERATION", &AxisLimits::acceleration}}) {
            // A key in [AXIS_x] wins; otherwise the joint's section is read, and a key found in
            // neither is reported under the joint's section.
            const bool inAxis = Find(ini, axisSection, key).has_value();
            machine.axes[axis].*limit = number(inAxis ? axisSection : jointSection, key) * scale;
        }
    }
    if (const auto depth = Find(ini, "TRAJ", "ARC_BLEND_OPTIMIZATION_DEPTH")) {
        // A bad or non-positive depth is silently ignored, keeping the default of 50; a fraction
        // is truncated.
        if (const auto value = Positive(*depth)) machine.lookAhead = static_cast<int>(*value);
    }
    if (!problem.empty()) return problem;
    return machine;
}

}  // namespace gcode
