/*
 * Needs the global application object to show its warning box; before one exists, the call just
 * returns false.
 */
#include "framework/app/mod_values.h"

#include "framework/app/kit_app_base.h"

namespace Kit {

namespace {

constexpr unsigned kWarningBox = 0x30;

} // namespace

bool ReparseModValues() {
    if (gAppBase != nullptr)
        gAppBase->MsgBox("WARNING: No file changes detected.  Files parsed: \r\n  none", "MODVAL WARNING!",
                         kWarningBox);
    return false;
}

} // namespace Kit
