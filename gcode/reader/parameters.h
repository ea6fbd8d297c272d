// The parameters a program reads and sets, as LinuxCNC's interpreter keeps them: numbered ones
// #1 to #5601, named ones #<local> (of the subroutine call they are set in) and #<_global>.
// Numbered parameters start at 0 (but #5599, which starts at 1); a named one exists once set.
// A line's settings take effect together at its end, so "#1=2 #2=#1" sets #2 to the old #1.
//
// Some numbers belong to the machine's state (stored positions, offsets, the tool, where it
// is): ParameterValues reads them from there. Of those, the tool and the position are read only;
// the others may be set on the controller, where they change what later codes do, which this
// reader does not follow: it names that as a problem instead (IsMachineParameter), and so it
// does for reading the stored positions and offsets, which the controller keeps in the units
// they were set in.
//
//   ParameterStore store;
//   store.Apply({{.number = 1, .value = 2}, {.name = "DEPTH", .value = 0.5}})
//   store.Numbered(1) -> 2;  store.Named("DEPTH") -> 0.5;  store.Named("WIDTH") -> none
#pragma once

#include <array>
#include <cstddef>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace gcode {

// Numbers #1 up to this one, exclusive.
inline constexpr int kParameterCount = 5602;

// A parameter set on a line: by number, or by name (upper case, blanks removed) when number is
// 0.
struct Assignment {
    int number = 0;
    std::string name;
    double value = 0;
};

// The numbers a program may read but not set: the tool (#5400 to #5413) and the position (#5420
// to #5428).
bool IsReadOnlyParameter(int number);

// The numbers that hold the machine's stored positions, offsets and coordinate systems, which
// ParameterValues reads from its state; setting them is not followed by this reader.
bool IsMachineParameter(int number);

// What an expression reads. Named parameters are asked for by their upper-case name; a name
// starting with "_" that the machine knows (#<_x>, #<_metric>, ...) comes from its state.
class ParameterValues {
  public:
    // 1 <= number < kParameterCount; none for a machine parameter this reader does not follow.
    virtual std::optional<double> Numbered(int number) const = 0;
    virtual std::optional<double> Named(std::string_view name) const = 0;
    // A predefined name, which a program may not set.
    virtual bool IsPredefined(std::string_view name) const = 0;

  protected:
    ~ParameterValues() = default;
};

// The values a program has set, with the scope of local names and of #1 to #30 in subroutine
// calls; as ParameterValues, a machine that has none of its own.
class ParameterStore final : public ParameterValues {
  public:
    ParameterStore();

    std::optional<double> Numbered(int number) const override {
        return numbered_[static_cast<std::size_t>(number)];
    }
    std::optional<double> Named(std::string_view name) const override;
    bool IsPredefined(std::string_view) const override { return false; }
    void Apply(std::span<const Assignment> assignments);

    // A subroutine call: a new scope of local names, and #1 to #30 kept aside for the return
    // (the call's arguments are then set in the new scope).
    void EnterCall();
    void LeaveCall();
    std::size_t CallDepth() const { return scopes_.size() - 1; }

  private:
    static constexpr std::size_t kArguments = 30;
    struct Scope {
        std::map<std::string, double, std::less<>> locals;
        std::array<double, kArguments> arguments{};  // of the caller, kept for the return
    };
    std::vector<double> numbered_;
    std::map<std::string, double, std::less<>> globals_;
    std::vector<Scope> scopes_;  // the program's own, then one per call
};

}  // namespace gcode
