/*
 * first() returns 2, through an int helper private to this file.
 */
namespace {
int helper(int value)
{
    return value + 1;
}
} // namespace

int first()
{
    return helper(1);
}
