// second() returns 1.0: this file's own helper halves kOnlyHere, converted to double.
static double helper(double value)
{
    return value / 2;
}

namespace {
const int kOnlyHere = 2;
} // namespace

double second()
{
    return helper(kOnlyHere);
}
