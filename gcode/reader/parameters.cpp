#include "gcode/reader/parameters.h"

#include <algorithm>

namespace gcode {

namespace {

// The controller starts with its debug switch, #5599, on.
constexpr int kDebugSwitch = 5599;

}  // namespace

bool IsReadOnlyParameter(int number) {
    return (number >= 5400 && number <= 5413) || (number >= 5420 && number <= 5428);
}

bool IsMachineParameter(int number) {
    // G28 and G30 positions, G92 offsets and whether they apply, the coordinate system in use
    // and the nine systems (#5221 to #5390, 20 apart), the tool and the position.
    return (number >= 5161 && number <= 5169) || (number >= 5181 && number <= 5189) ||
           (number >= 5210 && number <= 5390) || IsReadOnlyParameter(number);
}

ParameterStore::ParameterStore() : numbered_(kParameterCount, 0.0), scopes_(1) {
    numbered_[kDebugSwitch] = 1;
}

std::optional<double> ParameterStore::Named(std::string_view name) const {
    const auto& names = !name.empty() && name.front() == '_' ? globals_ : scopes_.back().locals;
    const auto found = names.find(name);
    if (found == names.end()) return std::nullopt;
    return found->second;
}

void ParameterStore::Apply(std::span<const Assignment> assignments) {
    for (const Assignment& assignment : assignments) {
        if (assignment.number != 0) {
            numbered_[static_cast<std::size_t>(assignment.number)] = assignment.value;
        } else if (assignment.name.front() == '_') {
            globals_.insert_or_assign(assignment.name, assignment.value);
        } else {
            scopes_.back().locals.insert_or_assign(assignment.name, assignment.value);
        }
    }
}

void ParameterStore::EnterCall() {
    Scope& scope = scopes_.emplace_back();
    std::copy_n(numbered_.begin() + 1, kArguments, scope.arguments.begin());
}

void ParameterStore::LeaveCall() {
    if (scopes_.size() == 1) return;
    std::copy_n(scopes_.back().arguments.begin(), kArguments, numbered_.begin() + 1);
    scopes_.pop_back();
}

}  // namespace gcode
