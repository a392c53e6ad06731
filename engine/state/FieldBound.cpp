/*
 * Tests numbers against inclusive ranges and words the complaint; a filled error string is never
 * overwritten, so the first failure in a run of checks is the one reported.
 */
#include "FieldBound.h"

std::string OutOfBoundText(const std::string& field, int value, int low, int high)
{
    return field + ' ' + std::to_string(value) + " is not " + std::to_string(low) + " to " + std::to_string(high);
}

bool CheckFieldBound(const FieldBound& bound, int value, std::string* error, const char* prefix)
{
    if (bound.Holds(value))
        return true;
    if (error && error->empty())
        *error = OutOfBoundText(prefix ? std::string(prefix) + ' ' + bound.field : std::string(bound.field), value,
                                bound.low, bound.high);
    return false;
}
