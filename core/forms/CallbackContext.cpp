#include "core/forms/CallbackContext.h"

DriverCallFlags& DriverCalls()
{
    static constinit DriverCallFlags flags;
    return flags;
}

CallbackContext& CurrentCallbackContext()
{
    static CallbackContext context;
    return context;
}
