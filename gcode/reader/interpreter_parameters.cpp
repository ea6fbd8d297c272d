// The parameters a program reads from the machine's state, as the controller names them.
#include <array>
#include <cmath>
#include <string_view>

#include "gcode/reader/interpreter.h"

namespace gcode {

namespace {

// Axes 0 to 2 give X, Y and Z; any other axis reads 0.
double Coordinate(const Point& point, int axis) {
    switch (axis) {
        case 0:
            return point.x;
        case 1:
            return point.y;
        case 2:
            return point.z;
        default:
            return 0;
    }
}

double Flag(bool on) {
    return on ? 1 : 0;
}

// The number a coordinate system is selected by, times ten: G54 is 540, G59.3 593.
double SystemCode(std::size_t system) {
    // The six first systems step by ten and the last three by one: system 5 (G59) gives 590, and
    // system 7 gives 591 + 1 = 592 (G59.2).
    return system < 6 ? 540.0 + 10.0 * static_cast<double>(system)
                      : 591.0 + static_cast<double>(system - 6);
}

}  // namespace

// After a tool change, the place is shifted by how much the tool offset moved since the place was
// last taken: with Z offset 10 now, 4 then and Z at 0, the place has Z = 6.
Point Interpreter::Place() const {
    if (!setup_.toolChanged) return modal_.at;
    // Taken again after a tool change, as the next line will.
    const Point shift{setup_.toolOffset.x - setup_.toolOffsetOfPlace.x,
                      setup_.toolOffset.y - setup_.toolOffsetOfPlace.y,
                      setup_.toolOffset.z - setup_.toolOffsetOfPlace.z};
    return {modal_.at.x + shift.x, modal_.at.y + shift.y, modal_.at.z + shift.z};
}

std::optional<double> Interpreter::MachineParameter(int number) const {
    // Lengths are divided by this to read in the program's units: 25.4 mm with 25.4 mm per unit
    // reads 1.
    const double unit = modal_.millimetresPerUnit;
    // A point's axes X Y Z (A to W are not offset here) from the first number of nine.
    const auto axis = [&](const Point& point, int first) {
        return Coordinate(point, number - first) / unit;
    };
    // #5220 is 1-based, so coordinate system 0 (G54) reads 1.
    if (number == 5220) return static_cast<double>(setup_.coordinateSystem + 1);
    if (number == 5400) return static_cast<double>(setup_.toolLoaded);
    if (number >= 5420 && number <= 5422) return axis(Place(), 5420);
    // A, B and C are returned in degrees, without the unit division.
    if (number >= 5423 && number <= 5425) {
        return modal_.rotary[static_cast<std::size_t>(number - 5423)];
    }
    // U, V and W always read 0.
    if (number >= 5426 && number <= 5428) return 0.0;
    // Any other number reads none, including the stored positions and offsets that
    // IsMachineParameter covers.
    return std::nullopt;
}

std::optional<double> Interpreter::PredefinedParameter(std::string_view name) const {
    struct Axis {
        std::string_view name;
        int number;  // of the current position
    };
    static constexpr Axis kAxes[] = {{"_X", 5420}, {"_Y", 5421}, {"_Z", 5422},
                                     {"_A", 5423}, {"_B", 5424}, {"_C", 5425},
                                     {"_U", 5426}, {"_V", 5427}, {"_W", 5428}};
    // Each axis name is read through its position number, so _X always equals #5420.
    for (const Axis& axis : kAxes) {
        if (name == axis.name) return MachineParameter(axis.number);
    }
    const double unit = modal_.millimetresPerUnit;
    // Only "_ABS_" followed by exactly one letter matches; a longer or shorter name falls through
    // to the names below.
    if (name.starts_with("_ABS_") && name.size() == 6) {
        // In machine coordinates: with every offset and the tool's length.
        const Point place = Place();
        const Point total = setup_.Total();
        const Point machine{place.x + total.x, place.y + total.y, place.z + total.z};
        switch (name[5]) {
            case 'X':
                return machine.x / unit;
            case 'Y':
                return machine.y / unit;
            case 'Z':
                return machine.z / unit;
            case 'A':
            case 'B':
            case 'C':
                // 'A', 'B' and 'C' become indexes 0, 1 and 2 of the rotary axes.
                return modal_.rotary[static_cast<std::size_t>(name[5] - 'A')];
            default:
                return std::nullopt;
        }
    }
    // Metric holds only when a unit is exactly 1 mm; any other scale counts as imperial.
    if (name == "_METRIC") return Flag(unit == 1);
    if (name == "_IMPERIAL") return Flag(unit != 1);
    if (name == "_ABSOLUTE") return Flag(!modal_.incremental);
    if (name == "_INCREMENTAL") return Flag(modal_.incremental);
    if (name == "_IJK_ABSOLUTE_MODE") return Flag(!modal_.arcCentreIncremental);
    if (name == "_INVERSE_TIME") return Flag(modal_.feedMode == Code::InverseTime);
    if (name == "_UNITS_PER_MINUTE") return Flag(modal_.feedMode == Code::UnitsPerMinute);
    if (name == "_UNITS_PER_REV") return Flag(modal_.feedMode == Code::UnitsPerRevolution);
    if (name == "_RETRACT_R_PLANE") return Flag(modal_.returnToR);
    if (name == "_RETRACT_OLD_Z") return Flag(!modal_.returnToR);
    if (name == "_SPINDLE_ON") return Flag(modal_.spindle != Code::SpindleStop);
    if (name == "_SPINDLE_CW") return Flag(modal_.spindle == Code::SpindleClockwise);
    if (name == "_MIST") return Flag(modal_.mist);
    if (name == "_FLOOD") return Flag(modal_.flood);
    // The spindle is always reported in RPM mode, never constant surface speed.
    if (name == "_SPINDLE_RPM_MODE") return 1.0;
    if (name == "_SPINDLE_CSS_MODE") return 0.0;
    if (name == "_PLANE") {
        // The plane reads 170 for XY, 180 for ZX and 190 for any other plane.
        return modal_.plane == Plane::XY ? 170.0 : modal_.plane == Plane::ZX ? 180.0 : 190.0;
    }
    if (name == "_COORD_SYSTEM") return SystemCode(setup_.coordinateSystem);
    if (name == "_FEED") {
        // In inverse time mode the rate is returned as written; otherwise it is held in mm/min and
        // divided into program units per minute.
        return modal_.feedMode == Code::InverseTime ? modal_.feedRate : modal_.feedRate / unit;
    }
    if (name == "_RPM") return modal_.spindleSpeed;
    if (name == "_CURRENT_TOOL") return static_cast<double>(setup_.toolLoaded);
    if (name == "_SELECTED_TOOL") return static_cast<double>(setup_.selectedTool);
    // A name not matched above reads none.
    return std::nullopt;
}

}  // namespace gcode
