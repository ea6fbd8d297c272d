/*
 * Reads a program line's numbers, # parameters, functions and bracketed expressions into doubles.
 * It advances a shared ProgramCursor and reports any failure as a LineProblem instead of throwing.
 * ReadValue, ReadInteger and ReadAssignment each build a Reader over the cursor and the parameter
 * values. Reader::Value picks a bracketed expression, a parameter, a unary sign, a function or a
 * plain number by the first character, and every operand recurses through it, which is where
 * nesting depth, NaN and infinity are checked. Expressions are evaluated as they are read, on a
 * small stack ordered by Precedence, and operators and functions are applied by the two Apply
 * overloads, with angles in degrees.
 */
#include "gcode/reader/expression.h"

#include <fast_float/fast_float.h>

#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <string_view>

namespace gcode {

namespace {

// How near two values count as equal for EQ and NE, and a value as a whole number.
constexpr double kTolerance = 0.0001;

// Brackets nested deeper than this end the reading: far beyond what a program writes, and it
// keeps the reader's stack small whatever the text.
constexpr int kMaxDepth = 64;

// Every syntax or arithmetic error is a BadExpression problem; what is understood but cannot be
// done is built as Unsupported at its own call sites.
LineProblem Bad(std::string message) {
    return {ProblemKind::BadExpression, std::move(message)};
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
// Only A to Z count, so a lower-case character is not a letter to LettersAt, Lower or the dispatch
// in ValueAtDepth.
bool IsLetter(char c) {
    return c >= 'A' && c <= 'Z';
}

// Close is an operator so that reading "]" ends Expression through the same reduction as any other
// operator.
enum class Operator {
    Power,
    Times,
    Divide,
    Modulo,
    Plus,
    Minus,
    Equal,
    NotEqual,
    Greater,
    GreaterOrEqual,
    Less,
    LessOrEqual,
    And,
    Or,
    ExclusiveOr,
    Close,  // "]", which ends the expression
};

// Higher binds tighter. Close is lowest, so reading it reduces everything still pending; the
// return after the switch only covers values outside the enumeration.
int Precedence(Operator op) {
    switch (op) {
        case Operator::Power:
            return 6;
        case Operator::Times:
        case Operator::Divide:
        case Operator::Modulo:
            return 5;
        case Operator::Plus:
        case Operator::Minus:
            return 4;
        case Operator::Equal:
        case Operator::NotEqual:
        case Operator::Greater:
        case Operator::GreaterOrEqual:
        case Operator::Less:
        case Operator::LessOrEqual:
            return 3;
        case Operator::And:
        case Operator::Or:
        case Operator::ExclusiveOr:
            return 2;
        case Operator::Close:
            return 1;
    }
    return 1;
}

struct Named {
    std::string_view name;
    Operator op;
};
// The operators written as words, and the symbols after the one-character ones.
constexpr Named kWordOperators[] = {
    {"MOD", Operator::Modulo},      {"EQ", Operator::Equal},          {"NE", Operator::NotEqual},
    {"GT", Operator::Greater},      {"GE", Operator::GreaterOrEqual}, {"LT", Operator::Less},
    {"LE", Operator::LessOrEqual},  {"AND", Operator::And},           {"OR", Operator::Or},
    {"XOR", Operator::ExclusiveOr},
};

enum class Function {
    Abs,
    Acos,
    Asin,
    Atan,
    Cos,
    Exp,
    Fix,
    Fup,
    Round,
    Ln,
    Sin,
    Sqrt,
    Tan,
    Exists
};
struct FunctionName {
    std::string_view name;
    Function function;
};
// Matched by prefix against the letters at the cursor, in CallFunction and AtFunction.
constexpr FunctionName kFunctions[] = {
    {"ABS", Function::Abs},   {"ACOS", Function::Acos},     {"ASIN", Function::Asin},
    {"ATAN", Function::Atan}, {"COS", Function::Cos},       {"EXP", Function::Exp},
    {"FIX", Function::Fix},   {"FUP", Function::Fup},       {"ROUND", Function::Round},
    {"LN", Function::Ln},     {"SIN", Function::Sin},       {"SQRT", Function::Sqrt},
    {"TAN", Function::Tan},   {"EXISTS", Function::Exists},
};

// The letters at the cursor, up to the first that is not one; at most a few more than the
// longest name, which is enough to tell a name from what is not one.
std::string LettersAt(ProgramCursor cursor) {
    // The cursor is a copy, so the caller's does not move; callers then Skip by the length of the
    // name they matched.
    std::string letters;
    for (; !cursor.AtLineEnd() && IsLetter(cursor.Peek()) && letters.size() < 8; cursor.Next()) {
        letters.push_back(cursor.Peek());
    }
    return letters;
}

// Only ever skips letters LettersAt has already seen, so the line end needs no check here.
void Skip(ProgramCursor& cursor, std::size_t characters) {
    for (; characters > 0; --characters) cursor.Next();
}

// Angles in degrees, computed in long double as the controller does.
double Degrees(long double radians) {
    return static_cast<double>(radians * 180.0L / std::numbers::pi_v<long double>);
}
long double Radians(double degrees) {
    return static_cast<long double>(degrees) * std::numbers::pi_v<long double> / 180.0L;
}

// Any non-zero value, even one within kTolerance of zero, is true for AND, OR and XOR.
bool Truth(double value) {
    return value != 0.0;
}

// Folds right into left, the value before the operator, so Expression keeps each result in the
// lower stack slot; a refusal returns before left is changed.
std::optional<LineProblem> Apply(Operator op, double& left, double right) {
    switch (op) {
        case Operator::Power:
            // A negative base with a fractional exponent has no real power, so it is refused here
            // instead of becoming NaN.
            if (left < 0 && std::floor(right) != right) return Bad("负数不能开分数次方");
            left = std::pow(left, right);
            break;
        case Operator::Times:
            left *= right;
            break;
        case Operator::Divide:
            if (right == 0) return Bad("除数为零");
            left /= right;
            break;
        case Operator::Modulo:
            // Never negative, as on the controller.
            left = std::fmod(left, right);
            // For -7 MOD 3, fmod gives -1, and adding 3 makes it 2.
            if (left < 0) left += std::fabs(right);
            break;
        case Operator::Plus:
            left += right;
            break;
        case Operator::Minus:
            left -= right;
            break;
        case Operator::Equal:
            // Equality allows kTolerance, so 0.30001 EQ 0.3 gives 1, while GT, GE, LT and LE
            // compare exactly.
            left = std::fabs(left - right) < kTolerance ? 1 : 0;
            break;
        case Operator::NotEqual:
            left = std::fabs(left - right) >= kTolerance ? 1 : 0;
            break;
        case Operator::Greater:
            left = left > right ? 1 : 0;
            break;
        case Operator::GreaterOrEqual:
            left = left >= right ? 1 : 0;
            break;
        case Operator::Less:
            left = left < right ? 1 : 0;
            break;
        case Operator::LessOrEqual:
            left = left <= right ? 1 : 0;
            break;
        case Operator::And:
            left = Truth(left) && Truth(right) ? 1 : 0;
            break;
        case Operator::Or:
            left = Truth(left) || Truth(right) ? 1 : 0;
            break;
        case Operator::ExclusiveOr:
            left = Truth(left) != Truth(right) ? 1 : 0;
            break;
        case Operator::Close:
            break;
    }
    return std::nullopt;
}

// Replaces value with the function of it, or refuses an argument outside the function's domain
// before computing.
std::optional<LineProblem> Apply(Function function, double& value) {
    switch (function) {
        case Function::Abs:
            value = std::fabs(value);
            break;
        case Function::Acos:
            // The domain is checked first so an out-of-range argument gets a message instead of a
            // NaN; the result is in degrees, so ACOS[0] gives 90.
            if (value < -1 || value > 1) return Bad("ACOS 的参数超出 -1 到 1");
            value = Degrees(std::acos(static_cast<long double>(value)));
            break;
        case Function::Asin:
            if (value < -1 || value > 1) return Bad("ASIN 的参数超出 -1 到 1");
            value = Degrees(std::asin(static_cast<long double>(value)));
            break;
        case Function::Cos:
            // The argument is in degrees: COS[60] is 0.5, give or take rounding.
            value = static_cast<double>(std::cos(Radians(value)));
            break;
        case Function::Exp:
            value = std::exp(value);
            break;
        case Function::Fix:
            // FIX rounds down, not toward zero: FIX[-2.5] is -3, while FUP[-2.5] is -2.
            value = std::floor(value);
            break;
        case Function::Fup:
            value = std::ceil(value);
            break;
        case Function::Round:
            // Halves away from zero.
            value = std::trunc(value + (value < 0 ? -0.5 : 0.5));
            break;
        case Function::Ln:
            if (value <= 0) return Bad("LN 的参数要大于 0");
            value = std::log(value);
            break;
        case Function::Sin:
            value = static_cast<double>(std::sin(Radians(value)));
            break;
        case Function::Sqrt:
            if (value < 0) return Bad("负数不能开平方 SQRT");
            value = std::sqrt(value);
            break;
        case Function::Tan:
            value = static_cast<double>(std::tan(Radians(value)));
            break;
        case Function::Atan:
        case Function::Exists:
            break;
    }
    return std::nullopt;
}

// Advances the caller's cursor past everything it accepts and only looks the parameter values up.
// depth_ counts the calls to Value still open across the recursion through Expression, Parameter
// and CallFunction.
class Reader {
  public:
    Reader(ProgramCursor& cursor, const ParameterValues& values)
        : cursor_(cursor), values_(values) {}

    // Every operand passes through here, so the depth limit and the NaN and infinity checks hold
    // at every level; EXP[1000], for instance, is infinite and refused.
    std::optional<LineProblem> Value(double& value) {
        if (cursor_.AtLineEnd()) return Bad("缺少数值");
        if (++depth_ > kMaxDepth) return Bad("表达式嵌套太深");
        auto problem = ValueAtDepth(value);
        --depth_;
        if (!problem && std::isnan(value)) problem = Bad("计算结果不是数");
        if (!problem && std::isinf(value)) problem = Bad("计算结果超出范围");
        return problem;
    }

    // Accepts a value within kTolerance of a whole number and rounds it there. 2.99995 has a
    // fraction above 0.9999 and rounds up to 3, and 3.00005 rounds down to 3, but 2.5 is refused.
    // The 1e9 bound keeps the cast to int in range.
    std::optional<LineProblem> Integer(int& value) {
        double real = 0;
        if (auto problem = Value(real)) return problem;
        const double whole = std::floor(real);
        const double rounded = real - whole > 1 - kTolerance ? std::ceil(real) : whole;
        if (std::fabs(real - rounded) > kTolerance) return Bad("这里要整数");
        if (std::fabs(rounded) > 1e9) return Bad("整数超出范围");
        value = static_cast<int>(rounded);
        return std::nullopt;
    }

    // "<name>" at the cursor: the name in upper case without blanks.
    std::optional<LineProblem> Name(std::string& name) {
        cursor_.Next();  // "<"
        // Every character up to ">" is appended, so name must come in empty; a line that ends
        // first, or "<>", is refused.
        for (; !cursor_.AtLineEnd() && cursor_.Peek() != '>'; cursor_.Next()) {
            name.push_back(cursor_.Peek());
        }
        if (cursor_.AtLineEnd()) return Bad("参数名缺少 >");
        cursor_.Next();
        if (name.empty()) return Bad("参数名是空的");
        return std::nullopt;
    }

    // After the "#": the parameter's number or name.
    std::optional<LineProblem> Parameter(double& value, bool onlyExists) {
        if (!cursor_.AtLineEnd() && cursor_.Peek() == '<') {
            std::string name;
            if (auto problem = Name(name)) return problem;
            // For EXISTS only whether the name has a value counts. Otherwise a predefined name
            // with no value is unsupported, and any other name without one is an error.
            const std::optional<double> found = values_.Named(name);
            if (onlyExists) {
                value = found ? 1 : 0;
                return std::nullopt;
            }
            if (!found && values_.IsPredefined(name)) {
                return LineProblem{ProblemKind::Unsupported,
                                   "不支持：参数 #<" + Lower(EchoWord(name)) + ">"};
            }
            if (!found) return Bad("参数 #<" + Lower(EchoWord(name)) + "> 没有赋值");
            value = *found;
            return std::nullopt;
        }
        int number = 0;
        // The number is itself a value read through Integer, so #[1+2] and ##1 work like any
        // operand.
        if (auto problem = Integer(number)) return problem;
        const bool inRange = number >= 1 && number < kParameterCount;
        // EXISTS of a numbered parameter only tells whether the number is in range, 1 up to one
        // below kParameterCount, not whether it holds a value.
        if (onlyExists) {
            value = inRange ? 1 : 0;
            return std::nullopt;
        }
        if (!inRange) return Bad("参数号超出范围 #1–#5601");
        const std::optional<double> found = values_.Numbered(number);
        // A number in range that Numbered gives no value for is reported as unsupported, not as a
        // bad expression.
        if (!found) {
            return LineProblem{ProblemKind::Unsupported,
                               "不支持：读机床参数 #" + std::to_string(number)};
        }
        value = *found;
        return std::nullopt;
    }

    // Only A to Z change; used to echo names and words back in messages.
    static std::string Lower(std::string name) {
        for (char& c : name) {
            if (IsLetter(c)) c = static_cast<char>(c - 'A' + 'a');
        }
        return name;
    }

  private:
    // Value has already made sure the cursor is not at the line end, so there is a first character
    // to choose by.
    std::optional<LineProblem> ValueAtDepth(double& value) {
        const char c = cursor_.Peek();
        if (c == '[') return Expression(value);
        if (c == '#') {
            cursor_.Next();
            return Parameter(value, false);
        }
        // A sign before anything but a digit or point is unary on the one value after it: inside a
        // bracket, -[2]**2 negates 2 and then squares, giving 4. Before a digit the sign stays for
        // Number, so -2**2 also gives 4. A sign at the line end falls through to Number and is
        // refused there.
        if (c == '+' || c == '-') {
            ProgramCursor after = cursor_;
            after.Next();
            if (!after.AtLineEnd() && !IsDigit(after.Peek()) && after.Peek() != '.') {
                cursor_ = after;
                if (auto problem = Value(value)) return problem;
                if (c == '-') value = -value;
                return std::nullopt;
            }
        }
        if (IsLetter(c)) return CallFunction(value);
        return Number(value);
    }

    // Signs, digits and points, as the controller reads a number.
    std::optional<LineProblem> Number(double& value) {
        std::string text;
        while (!cursor_.AtLineEnd() && (cursor_.Peek() == '+' || cursor_.Peek() == '-')) {
            text.push_back(cursor_.Peek());
            cursor_.Next();
        }
        const std::size_t signs = text.size();
        while (!cursor_.AtLineEnd() && (IsDigit(cursor_.Peek()) || cursor_.Peek() == '.')) {
            text.push_back(cursor_.Peek());
            cursor_.Next();
        }
        const bool negative = signs == 1 && text[0] == '-';
        const char* first = text.data() + signs;
        const char* last = text.data() + text.size();
        const auto [end, error] = fast_float::from_chars(first, last, value);
        if (signs > 1 || first == last || error != std::errc{} || end != last) {
            if (text.empty()) return Bad("这里要数值");
            return Bad("读不出的数字 " + EchoWord(text));
        }
        if (negative) value = -value;
        return std::nullopt;
    }

    std::optional<LineProblem> Operation(Operator& op) {
        // The line ending where an operator should be means the bracket was never closed.
        if (cursor_.AtLineEnd()) return Bad("表达式缺少 ]");
        const char c = cursor_.Peek();
        const auto single = [&](Operator found) {
            cursor_.Next();
            op = found;
            return std::nullopt;
        };
        switch (c) {
            case ']':
                return single(Operator::Close);
            case '+':
                return single(Operator::Plus);
            case '-':
                return single(Operator::Minus);
            case '/':
                return single(Operator::Divide);
            case '*': {
                cursor_.Next();
                if (!cursor_.AtLineEnd() && cursor_.Peek() == '*') {
                    cursor_.Next();
                    op = Operator::Power;
                } else {
                    op = Operator::Times;
                }
                return std::nullopt;
            }
            default:
                break;
        }
        const std::string letters = LettersAt(cursor_);
        // No word operator is the start of another, so the first name the letters begin with is
        // the only match.
        for (const Named& named : kWordOperators) {
            if (letters.starts_with(named.name)) {
                // "LE" and "LT" are not "L"-something longer; the controller reads two or
                // three letters and leaves the rest.
                Skip(cursor_, named.name.size());
                op = named.op;
                return std::nullopt;
            }
        }
        // No letters means a character that is neither an operator symbol nor a letter; letters
        // that start no operator are quoted in lower case.
        if (letters.empty()) return Bad("表达式里不认识的字符 " + EchoWord(std::string(1, c)));
        return Bad("不认识的运算 " + Lower(letters));
    }

    std::optional<LineProblem> Expression(double& value) {
        cursor_.Next();  // "["
        // Values and the operators after them, reduced whenever an operator binds no tighter
        // than the one before: each level from left to right. Six levels make at most six
        // pending operators.
        std::array<double, 8> values{};
        std::array<Operator, 8> operators{};
        if (auto problem = Value(values[0])) return problem;
        if (auto problem = Operation(operators[0])) return problem;
        // For [1+2*3]: 1 and + fill slot 0, then 2 and *, which binds tighter, so top becomes 2.
        // Reading 3 and ] multiplies into values[1] = 6 and then adds into values[0] = 7. That
        // leaves ] in operators[0], which ends the loop.
        std::size_t top = 1;
        while (operators[0] != Operator::Close) {
            if (auto problem = Value(values[top])) return problem;
            if (auto problem = Operation(operators[top])) return problem;
            if (Precedence(operators[top]) > Precedence(operators[top - 1])) {
                ++top;
                continue;
            }
            // Equal precedence reduces too, so [8-2-1] is (8-2)-1 = 5 and [2**3**2] is (2**3)**2 =
            // 64.
            while (Precedence(operators[top]) <= Precedence(operators[top - 1])) {
                if (auto problem = Apply(operators[top - 1], values[top - 1], values[top])) {
                    return problem;
                }
                operators[top - 1] = operators[top];
                // The operator just moved down may also bind no tighter than the one beneath it,
                // as ] does below every other; then the stack shrinks and the loop reduces again.
                if (top > 1 && Precedence(operators[top - 1]) <= Precedence(operators[top - 2])) {
                    --top;
                } else {
                    break;
                }
            }
        }
        value = values[0];
        return std::nullopt;
    }

    std::optional<LineProblem> CallFunction(double& value) {
        const std::string letters = LettersAt(cursor_);
        const FunctionName* found = nullptr;
        // The longest name the letters begin with wins.
        for (const FunctionName& function : kFunctions) {
            if (letters.starts_with(function.name) &&
                (found == nullptr || function.name.size() > found->name.size())) {
                found = &function;
            }
        }
        if (found == nullptr) return Bad("不认识的函数 " + Lower(letters));
        Skip(cursor_, found->name.size());
        if (cursor_.AtLineEnd() || cursor_.Peek() != '[') {
            return Bad(Lower(std::string(found->name)) + " 后面要 [");
        }
        // EXISTS holds a parameter, not an expression: "#" and a name or number inside its
        // brackets, giving 1 or 0 without reading the value.
        if (found->function == Function::Exists) {
            cursor_.Next();
            if (cursor_.AtLineEnd() || cursor_.Peek() != '#') return Bad("EXISTS 里要参数 #");
            cursor_.Next();
            if (auto problem = Parameter(value, true)) return problem;
            if (cursor_.AtLineEnd() || cursor_.Peek() != ']') return Bad("EXISTS 缺少 ]");
            cursor_.Next();
            return std::nullopt;
        }
        if (auto problem = Expression(value)) return problem;
        if (found->function != Function::Atan) return Apply(found->function, value);
        // ATAN takes two bracketed expressions, y then x, and uses atan2 so the quadrant is kept:
        // ATAN[1]/[-1] gives 135.
        if (cursor_.AtLineEnd() || cursor_.Peek() != '/') return Bad("ATAN 要写成 ATAN[y]/[x]");
        cursor_.Next();
        if (cursor_.AtLineEnd() || cursor_.Peek() != '[') return Bad("ATAN 要写成 ATAN[y]/[x]");
        double x = 0;
        if (auto problem = Expression(x)) return problem;
        value = Degrees(std::atan2(static_cast<long double>(value), static_cast<long double>(x)));
        return std::nullopt;
    }

    ProgramCursor& cursor_;
    const ParameterValues& values_;
    int depth_ = 0;
};

}  // namespace

// Each call builds a fresh Reader, so the nesting count starts at zero.
std::optional<LineProblem> ReadValue(ProgramCursor& cursor, const ParameterValues& values,
                                     double& value) {
    return Reader(cursor, values).Value(value);
}

std::optional<LineProblem> ReadInteger(ProgramCursor& cursor, const ParameterValues& values,
                                       int& value) {
    return Reader(cursor, values).Integer(value);
}

std::optional<LineProblem> ReadAssignment(ProgramCursor& cursor, const ParameterValues& values,
                                          Assignment& assignment) {
    Reader reader(cursor, values);
    // The cursor is expected on the "#"; number and name are reset so that only the one read here
    // is set.
    cursor.Next();  // "#"
    assignment.number = 0;
    assignment.name.clear();
    if (!cursor.AtLineEnd() && cursor.Peek() == '<') {
        if (auto problem = reader.Name(assignment.name)) return problem;
        // A predefined name may be read but not assigned.
        if (values.IsPredefined(assignment.name)) {
            return Bad("参数 #<" + Reader::Lower(EchoWord(assignment.name)) + "> 只能读");
        }
    } else {
        // As when reading, the number is a value of its own, so #[1+1]=5 assigns to parameter 2;
        // it must then be in range, writable and not a machine parameter.
        if (auto problem = reader.Integer(assignment.number)) return problem;
        if (assignment.number < 1 || assignment.number >= kParameterCount) {
            return Bad("参数号超出范围 #1–#5601");
        }
        if (IsReadOnlyParameter(assignment.number)) {
            return Bad("参数 #" + std::to_string(assignment.number) + " 只能读");
        }
        if (IsMachineParameter(assignment.number)) {
            return {{ProblemKind::Unsupported,
                     "不支持：给机床参数 #" + std::to_string(assignment.number) + " 赋值"}};
        }
    }
    if (cursor.AtLineEnd() || cursor.Peek() != '=') return Bad("参数后面缺少 =");
    cursor.Next();
    // Only one value after "=" is read; whatever follows it is left at the cursor for the caller.
    return reader.Value(assignment.value);
}

// Tells whether the letters at the cursor begin any function name, by the same prefix match as
// CallFunction, without moving the cursor.
bool AtFunction(const ProgramCursor& cursor) {
    const std::string letters = LettersAt(cursor);
    for (const FunctionName& function : kFunctions) {
        if (letters.starts_with(function.name)) return true;
    }
    return false;
}

}  // namespace gcode
