// The arithmetic of aperture macros: one evaluator for every operand and
// variable assignment of a macro body. Expressions are worked out in the
// file's own unit (inch or millimetre), as the file wrote them; a length is
// converted to mil once, from the result, while angles, counts and
// exposures are used as they come.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The value of a macro expression ("$1x2-0.02", "(1+2)x0.01", "-$2/2")
// against the variables $1, $2, ... (file units; a variable not set is 0).
// x and X multiply, / divides, both before + and -, left to right;
// parentheses group and a sign may stand before any operand. Reading stops
// at the first character that does not fit, keeping what was read (as a
// number is read up to its first non-digit). A division by zero gives 0 and
// is noted for TakeMacroDivisionByZero; a value no board can hold gives 0
// and is refused (RefuseGerberNumber).
double EvalMacroExpression(std::string_view text, const std::vector<double>& vars);

// Mil in one unit of the file being read.
double MilPerMacroUnit();

// An aperture's parameter values (kept in inches) as the file wrote them.
std::vector<double> MacroVariables(const std::vector<float>& params);

// One operand as a length in mil against the aperture's parameter values
// (inches).
double EvalMacroOperand(const std::string& operand, const std::vector<float>& params);

// A variable assignment ("$4=$1-$3") sets that variable (file units),
// growing the list as needed; false, with nothing set, for any other
// primitive.
bool ApplyMacroAssignment(const std::string& primitive, std::vector<double>& vars);

// True, with what it was, once a macro held something no reading follows
// since the last call (parentheses nested past the reader's depth, a
// variable past $9999): the operand or assignment was left unread. Asking
// clears it.
bool TakeMacroUnreadable(std::string& what);

// True once a macro divided by zero since the last call; asking clears it.
bool TakeMacroDivisionByZero();
