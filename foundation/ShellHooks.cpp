#include "foundation/ShellHooks.h"

namespace Shell {
namespace {
ShellHooks g_defaults;
ShellHooks *g_hooks = nullptr;
} // namespace

ShellHooks &hooks()
{
    return g_hooks != nullptr ? *g_hooks : g_defaults;
}

bool mainFormLoaded()
{
    return g_hooks != nullptr;
}

void setHooks(ShellHooks *hooks)
{
    g_hooks = hooks;
}

} // namespace Shell
