#pragma once

// pi and 2 pi in the precision asked for, each rounded once from the long double value, so that
// float and double code alike get the nearest value of their type.
template <typename FloatType>
struct MathConstants
{
    static constexpr FloatType pi = static_cast<FloatType> (3.141592653589793238L);
    static constexpr FloatType twoPi = static_cast<FloatType> (2 * 3.141592653589793238L);
};
