#pragma once
// Display strings built from the figures. Numbers only: the views add units and labels.

#include <string>

namespace troka::stats {

// made / attempts in whole percent with a "%" sign ("75%"), "-" without an attempt.
std::string getPct(double made, double attempts);

// A plus/minus with its sign: "+5", "0", "-3".
std::string formatPM(double value);

// Time on court as minutes, a colon and two-digit seconds: 425 → "7:05".
std::string formatCourtTime(double seconds);

// One decimal, rounded half upwards: 12 → "12.0", 1.75 → "1.8".
std::string formatOneDecimal(double value);

// A number as written plainly: no trailing zero, no exponent for everyday values (5, -3, 2.5).
std::string formatNumber(double value);

}  // namespace troka::stats
