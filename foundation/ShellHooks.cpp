/*
 * Wraps one process-wide ShellHooks pointer; each accessor checks it for null before use.
 */
#include "foundation/ShellHooks.h"

#include <utility>

namespace Shell {
namespace {
ShellHooks *g_hooks = nullptr;
} // namespace

ShellHooks *hooks()
{
    return g_hooks;
}

QWidget *ownerWindow()
{
    return g_hooks != nullptr ? g_hooks->ownerWindow() : nullptr;
}

bool mainFormLoaded()
{
    return g_hooks != nullptr;
}

ShellHooks *setHooks(ShellHooks *hooks)
{
    // Returning the old pointer lets a caller put it back later.
    return std::exchange(g_hooks, hooks);
}

} // namespace Shell
