/*
 * A call to dispatch_clicks returns at once and changes nothing.
 */
#include "platform/ui.h"

void UiSystem::dispatch_clicks() {}
