#pragma once

namespace lirva::host {

// Qt 6.4's bridge to the accessibility bus reads the property's name of
// every call on the properties interface, also of GetAll, which names none:
// a screen reader asking GetAll of any control ended the program. Once the
// bridge is on the bus, this puts a front before its controls that answers
// such a call with an error, as a later Qt does, and hands every other call
// to the bridge. Call once, after the application object is made.
void guardAccessibilityBus();

} // namespace lirva::host
