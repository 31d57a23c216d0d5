// The state that the board maker's hooks keep for a boot, and its dropping at a new load of the driver.
#pragma once

// Whatever an earlier load of the driver into the same memory left in the hooks' state belonged to that load's
// firmware: it is dropped, not given back.
void ForgetEarlierHookState();
