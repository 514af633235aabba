// Numbers a script hands in where the public API takes an int. A script may
// hold any number (NaN, the infinities, numbers far past an int), and
// converting one that no int holds is undefined: each caller refuses such a
// number or reads it as none, as fits what it sets.
#pragma once

// Whether the number truncates to an int: NaN and the infinities do not,
// and neither does a number at or past the next int beyond either end.
inline bool truncatesToInt(double value) { return value > -2147483649.0 && value < 2147483648.0; }
